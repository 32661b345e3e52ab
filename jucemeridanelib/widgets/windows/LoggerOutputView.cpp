/*
 * Carries log lines from the logging threads into a read-only code editor. OnLogLine only pushes
 * into the queue; on each timer step DrainPendingLines gathers a batch, appends it to the document
 * and trims the top. The editor colours the text through CodeTok, which gives one token per line.
 */
#include "jucemeridanelib/widgets/windows/LoggerOutputView.h"

#include "jucemeridanelib/declarativeui/drawables/Utf8Text.h"

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

// One colour per level, in the order of CLog::kLevelNames.
const juce::uint32 kLevelColours[CLog::kNbLevels] = {
    0xFF0000FFu,  // debug: blue
    0xFF000000u,  // info: black
    0xFF000000u,  // notice: black
    0xFFFFA500u,  // warning: orange
    0xFFFF0000u,  // error: red
    0xFF800080u,  // except: purple
    0xFFFF0000u,  // assert: red
};

CLog& Log()
{
    return *CSingleton<CLog>::GetInstance();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Tokeniser

int LoggerOutputView::CodeTok::readNextToken(juce::CodeDocument::Iterator& source)
{
    juce::String line;
    while (!source.isEOF())
    {
        const juce::juce_wchar c = source.peekNextChar();
        if (c == '\n' || c == '\r')
            break;
        line += juce::String::charToString(source.nextChar());
    }
    // There is no early exit, so the highest matching level wins, wherever its name stands in the
    // line: "error" beats "debug" even when "debug" comes later. With no match the previous type
    // stays.
    for (int level = 0; level < CLog::kNbLevels; ++level)
        if (line.contains(CLog::kLevelNames[level]))
            mCurrentType = level;
    // Takes "\r\n", "\r" or "\n" as part of the token. This also moves the iterator on when the
    // line is empty.
    if (source.peekNextChar() == '\r')
        source.skip();
    if (source.peekNextChar() == '\n')
        source.skip();
    return mCurrentType;
}

juce::CodeEditorComponent::ColourScheme LoggerOutputView::CodeTok::getDefaultColourScheme()
{
    juce::CodeEditorComponent::ColourScheme scheme;
    // Token types are indices into the scheme, so the entries must be added in level order for
    // readNextToken's result to pick the right colour.
    for (int level = 0; level < CLog::kNbLevels; ++level)
        scheme.set(CLog::kLevelNames[level], juce::Colour(kLevelColours[level]));
    return scheme;
}

// ---------------------------------------------------------------------------------------------
// View

LoggerOutputView::LoggerOutputView(const std::string& name, std::size_t queueSlots,
                                   int maxDocumentLines)
    : SmartComponent(name),
      mEditor(mDocument, &mTokeniser),
      mQueue(queueSlots),
      mMaxDocumentLines(maxDocumentLines)
{
    mDocument.getUndoManager().setMaxNumberOfStoredUnits(0, 0);
    mEditor.setReadOnly(true);
    addAndMakeVisible(mEditor);
    // Lines can arrive from other threads as soon as this returns, so the queue must already be
    // built.
    mPrevious = Log().SetOutput(this);
    startTimer(kDrainPeriodMs);
}

LoggerOutputView::~LoggerOutputView()
{
    // Out of the log first: once this returns no logging thread is inside OnLogLine.
    Log().RemoveOutput(this, mPrevious);
    stopTimer();
}

void LoggerOutputView::OnLogLine(const std::string& line)
{
    // The result can be ignored, because the queue counts the dropped line itself.
    mQueue.Push(line);
}

void LoggerOutputView::DrainPendingLines()
{
    mBatch.clear();
    if (const std::uint64_t dropped = mQueue.TakeDropped())
    {
        mDroppedTotal += dropped;
        mBatch = "-- " + std::to_string(dropped) + " log lines dropped --\n";
    }
    // Nothing is put between lines, as each brings its own line break. Lines beyond the limit stay
    // queued for the next step.
    mQueue.Drain([this](std::string_view line) { mBatch.append(line); }, kMaxLinesPerDrain);
    if (mBatch.empty())
        return;

    // Must be read before the insertion, which moves the end of the document.
    const bool follow = mEditor.getCaretPos().getPosition() >= mDocument.getNumCharacters();
    mDocument.insertText(mDocument.getNumCharacters(), Utf8ToJuceString(mBatch));
    // A line break ends every log line: the last document line is the empty one after it.
    const int excess = mDocument.getNumLines() - 1 - mMaxDocumentLines;
    if (excess > 0)
        mDocument.deleteSection(0,
                                juce::CodeDocument::Position(mDocument, excess, 0).getPosition());
    mDocument.clearUndoHistory();
    if (follow)
        mEditor.moveCaretToEnd(false);
}

void LoggerOutputView::ResizeChildren()
{
    SmartComponent::ResizeChildren();
    mEditor.setBounds(0, 0, getWidth(), getHeight());
}

void LoggerOutputView::timerCallback()
{
    DrainPendingLines();
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
