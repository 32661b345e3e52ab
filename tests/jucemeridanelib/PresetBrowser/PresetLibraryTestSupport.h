#pragma once
// A presets root in a temporary folder with a browser controller on its library, a file
// access that counts reads and can be made to fail, and fakes of the browser's widgets.

#include "PresetDatabaseTestSupport.h"
#include "PresetTreeSupport.h"
#include "basictools/LogTestSupport.h"

#include "jucemeridanelib/PresetBrowser/Controller/PresetBrowserController.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace TarnixTest {

using Meridane::JuceMeridaneLib::IPlaylistList;
using Meridane::JuceMeridaneLib::IPresetBrowserView;
using Meridane::JuceMeridaneLib::IPresetFilterList;
using Meridane::JuceMeridaneLib::PresetBrowserController;
using Meridane::JuceMeridaneLib::PresetBrowserControllerOptions;
using Meridane::JuceMeridaneLib::StreamPresetFileAccess;

// The stream file access, counting identity reads; reads or writes can be made to fail.
class CountingFileAccess : public StreamPresetFileAccess
{
public:
    bool ReadPresetId(const std::string& path, PresetDataId& id) override
    {
        ++mIdReads;
        if (mThrowOnRead)
            throw std::runtime_error("disk on fire");
        return StreamPresetFileAccess::ReadPresetId(path, id);
    }
    bool WritePreset(const std::string& path, const PresetData& preset) override
    {
        return !mFailWrites && StreamPresetFileAccess::WritePreset(path, preset);
    }

    std::atomic<int> mIdReads{0};
    std::atomic<bool> mThrowOnRead{false};
    bool mFailWrites = false;
};

// Records what the controller asks of the browser panel.
class FakeBrowserView : public IPresetBrowserView
{
public:
    void UpdateResultList(bool requery) override
    {
        if (mThrow)
            throw std::runtime_error("panel gone");
        (requery ? mRequeries : mRefreshes)++;
    }
    void SetSelectedPreset(int row) override { mSelectedPresets.push_back(row); }
    void SelectRow(int row) override { mSelectedRows.push_back(row); }
    void SetHighlightedRow(int row) override { mHighlighted = row; }
    void ScrollFilterItemIntoView(IPresetFilterList&, int index) override { mScrolledTo = index; }
    void SelectCurrentPreset() override { ++mCurrentSelections; }

    int mRequeries = 0;
    int mRefreshes = 0;
    int mCurrentSelections = 0;
    std::vector<int> mSelectedPresets;
    std::vector<int> mSelectedRows;
    int mHighlighted = -2;
    int mScrolledTo = -2;
    bool mThrow = false;
};

class FakePlaylistList : public IPlaylistList
{
public:
    int GetSelectedPlaylist() const override { return mSelected; }
    void SetSelectedPlaylist(int index) override { mSelected = index; }
    int GetSelectedSlot() const override { return mSlot; }
    void SetSelectedSlot(int slot) override { mSlot = slot; }
    void ClearSelection() override { mSelected = -1; }
    void SetItems(const std::vector<std::string>& names) override { mNames = names; }
    void Repaint() override { ++mRepaints; }
    bool IsStudioView() const override { return mStudio; }
    int GetStudioInstrument() const override { return mStudioInstrument; }
    void NextStudioInstrument() override { ++mStudioMoves; }
    void SetNameRestrictions(int maxLength, const std::string& allowed) override
    {
        mNameLength = maxLength;
        mNameCharacters = allowed;
    }

    int mSelected = -1;
    int mNameLength = 0;
    std::string mNameCharacters;
    int mSlot = -1;
    std::vector<std::string> mNames;
    int mRepaints = 0;
    bool mStudio = false;
    int mStudioInstrument = 0;
    int mStudioMoves = 0;
};

// A presets root under a temporary folder; controllers open its library with the system's
// SQLite, this product's row and the fixture's clock. The log's console lines are kept off the
// test output.
class PresetLibraryFixture : public ::testing::Test
{
protected:
    std::unique_ptr<PresetBrowserController> Open(PresetBrowserControllerOptions options)
    {
        return std::make_unique<PresetBrowserController>(mDatabasePath,
                                                         std::vector<std::string>{"Tarnix"},
                                                         "Tarnix", std::move(options));
    }
    // A controller that does not update, with the counting file access.
    std::unique_ptr<PresetBrowserController> OpenQuiet()
    {
        auto options = ControllerOptions(&mNow, false);
        options.files = mFiles;
        return Open(std::move(options));
    }
    // A controller that updates at once on this thread.
    std::unique_ptr<PresetBrowserController> OpenUpdated()
    {
        auto options = ControllerOptions(&mNow, true, false);
        options.files = mFiles;
        return Open(std::move(options));
    }

    static std::vector<std::string> Column(PresetBrowserController& controller,
                                           const std::string& sql,
                                           const Meridane::JuceMeridaneLib::SqlParams& params = {})
    {
        return QueryColumn(controller.GetModel().GetDatabase(), sql, params);
    }
    static std::string Value(PresetBrowserController& controller, const std::string& sql,
                             const Meridane::JuceMeridaneLib::SqlParams& params = {})
    {
        return QueryValue(controller.GetModel().GetDatabase(), sql, params);
    }
    static std::vector<std::string> ResultNames(const PresetBrowserController& controller)
    {
        std::vector<std::string> names;
        for (const auto& entry : controller.GetResults())
            names.push_back(entry.id.name);
        return names;
    }

    CoutCapture mOut;
    TempFolder mFolder;
    std::string mRoot = mFolder / "Presets";
    std::string mDatabasePath = mRoot + "/db.db3";
    std::int64_t mNow = 1700000000;
    std::shared_ptr<CountingFileAccess> mFiles = std::make_shared<CountingFileAccess>();
};

}  // namespace TarnixTest
