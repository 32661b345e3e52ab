/*
 * Passes the host's GUI calls on to the instance's fake host, which does the editor work.
 * CreateViewContainer looks that object up, and the size, timer and delete calls depend on the
 * pointer it stored. Calls into the fake host run inside GuardEntry, under the entry's name.
 */
#include "WrapperGUI.h"

#include "Ambrel_Parameters.h"
#include "EntryGuard.h"
#include "WrapperLog.h"

namespace Ambrel {

using Meridane::CLog;
using Meridane::kLogGui;

Aax::AAX_IEffectGUI* CWrapperGUI::Create()
{
    WrapperLog().Log(kLogGui, CLog::kDebug, "create gui aax callback");
    return new CWrapperGUI();
}

CWrapperGUI::CWrapperGUI()
{
    WrapperLog().Log(kLogGui, CLog::kDebug, "CWrapperGUI::CTOR");
}

CWrapperGUI::~CWrapperGUI()
{
    WrapperLog().Log(kLogGui, CLog::kDebug, "CWrapperGUI::DTOR");
    // Borrowed from the parameters object, so it is only forgotten here, not deleted.
    mFakeHost = nullptr;
}

void CWrapperGUI::CreateViewContainer()
{
    WrapperLog().Log(kLogGui, CLog::kDebug, "CWrapperGUI::CreateViewContainer");
    // Gives null when the parameters are of another type, which leaves the GUI without a fake
    // host.
    auto* parameters = dynamic_cast<Ambrel_Parameters*>(GetEffectParameters());
    mFakeHost = parameters != nullptr ? parameters->GetFakeHost() : nullptr;
    // Without a usable container no editor is created, but the pointer stays set, so size and
    // timer calls still reach the fake host.
    if (mFakeHost != nullptr && GetViewContainer() != nullptr &&
        GetViewContainer()->GetType() != Aax::AAX_eViewContainer_Type_NULL)
        GuardEntry("CWrapperGUI::CreateViewContainer", 0, [this] {
            mFakeHost->CreateGUI(GetViewContainer());
            return 0;
        });
}

void CWrapperGUI::CreateViewContents()
{
    WrapperLog().Log(kLogGui, CLog::kDebug, "CWrapperGUI::CreateViewContents");
}

void CWrapperGUI::DeleteViewContainer()
{
    WrapperLog().Log(kLogGui, CLog::kDebug, "CWrapperGUI::DeleteViewContainer");
    // The pointer survives closing; a later CreateViewContainer looks it up afresh.
    if (mFakeHost != nullptr)
        GuardEntry("CWrapperGUI::DeleteViewContainer", 0, [this] {
            mFakeHost->CloseEditor();
            return 0;
        });
}

Aax::AAX_Result CWrapperGUI::GetViewSize(Aax::AAX_Point* ioSize) const
{
    WrapperLog().Log(kLogGui, CLog::kDebug, "CWrapperGUI::GetViewSize");
    // Reports success yet leaves the caller's size untouched.
    if (mFakeHost == nullptr || ioSize == nullptr)
        return Aax::AAX_SUCCESS;
    return GuardEntry("CWrapperGUI::GetViewSize", Aax::AAX_ERROR_UNKNOWN_EXCEPTION, [&] {
        mFakeHost->GetViewSize(ioSize->horz, ioSize->vert);
        return Aax::AAX_SUCCESS;
    });
}

Aax::AAX_Result CWrapperGUI::TimerWakeup()
{
    if (mFakeHost == nullptr)
        return Aax::AAX_SUCCESS;
    return GuardEntry("CWrapperGUI::TimerWakeup", Aax::AAX_ERROR_UNKNOWN_EXCEPTION, [this] {
        mFakeHost->TimerWakeup();
        return Aax::AAX_SUCCESS;
    });
}

}  // namespace Ambrel
