#pragma once
// The on-screen log console, built for the element "logger_output" (the developer variant of
// the skin has one):
//
//   <logger_output title="Log" x="0" y="600" w="1280" h="200"/>
//
// Every line the log writes (CLog) also appears here, coloured by its level: the line takes the
// type of the last level name it contains ("debug" blue, "info" and "notice" black, "warning"
// orange, "error" red, "except" purple, "assert" red), so a line whose message says "error" is
// red; a line without any name (the continuation of a multi-line message, an empty line) keeps
// the type of the line tokenised before it.
//
// The view registers itself as the log's output listener while it lives (and puts back the one
// it replaced when it goes). The logging side
// never waits for the message thread and never takes a lock: OnLogLine copies the line into a
// bounded queue (LogLineQueue) and returns; a line that finds the queue full is dropped and
// counted. A timer on the message thread drains the queue every 50 ms into the document in one
// insertion (with a line saying how many lines were dropped, when some were), then drops the
// oldest lines beyond the cap of the document. New lines go at the end of the document; the
// view follows them while the caret is at the end. The document keeps no undo history.
//
// Threads: OnLogLine on any thread that logs, the audio thread among them; everything else on
// the message thread. Destroying the view takes it out of the log and waits for the log calls
// that were already inside it, so the log never keeps a dangling listener.

#include "jucemeridanelib/widgets/windows/LogLineQueue.h"

#include "jucemeridanelib/declarativeui/components/SmartComponent.h"

#include "basictools/log/CLog.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <cstdint>
#include <string>

namespace Meridane {
namespace JuceMeridaneLib {

class LoggerOutputView : public DeclarativeUI::SmartComponent,
                         public CLog::Output,
                         private juce::Timer
{
public:
    static constexpr std::size_t kQueueSlots = 4096;
    static constexpr int kMaxDocumentLines = 5000;
    static constexpr int kDrainPeriodMs = 50;
    // Most lines moved into the document by one timer step.
    static constexpr std::size_t kMaxLinesPerDrain = 5000;

    // Colours each whole line by the log level it names.
    class CodeTok : public juce::CodeTokeniser
    {
    public:
        int readNextToken(juce::CodeDocument::Iterator& source) override;
        juce::CodeEditorComponent::ColourScheme getDefaultColourScheme() override;

    private:
        int mCurrentType = 0;
    };

    // Registers the view as the log's output listener.
    explicit LoggerOutputView(const std::string& name, std::size_t queueSlots = kQueueSlots,
                              int maxDocumentLines = kMaxDocumentLines);
    ~LoggerOutputView() override;

    // Any thread: queues the line; never blocks.
    void OnLogLine(const std::string& line) override;
    // The timer step: moves the queued lines into the document. Message thread.
    void DrainPendingLines();

    juce::CodeDocument& GetDocument() { return mDocument; }
    juce::CodeEditorComponent& GetEditor() { return mEditor; }
    CodeTok& GetTokeniser() { return mTokeniser; }
    // Lines dropped because the queue was full, since the view was made.
    std::uint64_t GetDroppedLines() const { return mDroppedTotal; }

    // The editor fills the view.
    void ResizeChildren() override;

private:
    void timerCallback() override;

    CodeTok mTokeniser;
    juce::CodeDocument mDocument;
    juce::CodeEditorComponent mEditor;
    LogLineQueue mQueue;
    int mMaxDocumentLines;
    // The listener the view replaced in the log, put back when it goes.
    CLog::Output* mPrevious = nullptr;
    std::uint64_t mDroppedTotal = 0;
    // The bytes of the lines moved by one drain.
    std::string mBatch;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
