// The envelopes' lane groups give the scalar stage loops' output and stages bit for bit: every
// stage and every move between stages inside a block, retriggers from a raised level, a sustain
// of exactly 0 (reached from a sustaining level, so that the level decays into the flush below
// 1e-38), voices that never release, modulated sustain, attack, decay and amount, the release
// switch and the hold flag, in both kinds of bank, with the voices in each stage changing from
// block to block; at 48 kHz and at 1 kHz, where whole stages pass within a block.

#include "engine/modules/Envelope.h"

#include "engine/lanes/LaneWidth.h"
#include "tests/engine/modules/ShapingTestSignals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace TarnixEngine;
using Testing::TestGate;
using Testing::TestSignal;

namespace {

class EnvelopePair
{
public:
    EnvelopePair(int kind, int laneWidth, float sampleRate)
    {
        for (auto* bank : {&mScalar, &mLanes})
        {
            *bank = std::make_unique<Envelope>();
            EnvelopeCommand command;
            command.mKind = kind;
            EXPECT_EQ(0, (*bank)->Init(command, Envelope::kCommandVoiceCount, 44100));
            (*bank)->SetSampleRate(sampleRate);
        }
        mScalar->SetLaneWidth(Lanes::kScalar);
        mLanes->SetLaneWidth(laneWidth);
        mModulation.Block()[0] = 0.15f;
        for (int v = 0; v < kMaxVoices; ++v)
        {
            mOutput[0][v] = mScalar->GetSource(v);
            mOutput[1][v] = mLanes->GetSource(v);
            EnvelopeCommand command;
            command.mVoice = v;
            command.mEnvelope[EnvelopeCommand::kAttack] = 0.1f + 3.0f * static_cast<float>(v % 5);
            command.mEnvelope[EnvelopeCommand::kDecay] =
                v % 4 == 0 ? 2.0f : 20.0f + 9.0f * static_cast<float>(v);
            command.mEnvelope[EnvelopeCommand::kRelease] = v % 7 == 3 ? -1.0f : 1.0f;
            command.mEnvelope[4] = 1.0f;
            command.mEnvelope[EnvelopeCommand::kSustain] =
                v % 3 == 0 ? 0.0f : 0.1f * static_cast<float>(v % 9);
            for (auto* bank : {mScalar.get(), mLanes.get()})
            {
                bank->HandleCommand(command, Envelope::kCommandParameters);
                bank->Connect(Envelope::kInputGate, mGate[v].Get(), v, 12);
                const int input = v % 8 == 1   ? Envelope::kInputSustain
                                  : v % 8 == 2 ? Envelope::kInputAttack
                                  : v % 8 == 5 ? Envelope::kInputDecay
                                  : v % 8 == 6 ? Envelope::kInputAmount
                                               : -1;
                if (input >= 0)
                    bank->Connect(input, mModulation.Get(), v, 18);
            }
        }
    }

    // Gates open and close on a pattern of their own per voice; some retrigger while open.
    void Block(int block)
    {
        for (int v = 0; v < kMaxVoices; ++v)
        {
            GateState& gate = mGate[v].State();
            const int phase = (block + 3 * v) % 24;
            gate.mGate = phase < 14 ? 1 : 0;
            gate.mRetrigger = phase == 9 && v % 2 == 0 ? 1 : 0;
        }
        // From block 60 on, the modulated sustain of every eighth voice is exactly 0.
        mModulation.Block()[0] = block < 60 ? 0.15f : -1.0f;
        if (block % 16 == 11)
        {
            mScalar->SetReleaseSwitch(block % 32 == 11 ? 0 : 1);
            mLanes->SetReleaseSwitch(block % 32 == 11 ? 0 : 1);
        }
        mScalar->SetHold(block % 40 >= 30 ? 1 : 0);
        mLanes->SetHold(block % 40 >= 30 ? 1 : 0);
        mScalar->Process();
        mLanes->Process();
        for (int v = 0; v < kMaxVoices; ++v)
        {
            const float* a = mOutput[0][v]->mData - kHistory;
            const float* b = mOutput[1][v]->mData - kHistory;
            ASSERT_EQ(0, std::memcmp(a, b, sizeof(float) * kSignalBufferSize))
                << "voice " << v << ", block " << block;
            const int stage = mScalar->GetVoiceStage(v);
            ASSERT_EQ(stage, mLanes->GetVoiceStage(v)) << "voice " << v << ", block " << block;
            mStagesSeen |= 1u << (stage - Envelope::kStageStart);
            if (stage == Envelope::kStageFinished && (block + v) % 3 == 0)
            {
                // The engine resets a finished voice.
                EnvelopeCommand command;
                command.mVoice = v;
                mScalar->HandleCommand(command, Envelope::kCommandResetVoice);
                mLanes->HandleCommand(command, Envelope::kCommandResetVoice);
            }
        }
    }

    unsigned StagesSeen() const { return mStagesSeen; }

private:
    std::unique_ptr<Envelope> mScalar;
    std::unique_ptr<Envelope> mLanes;
    ModulationSignal* mOutput[2][kMaxVoices] = {};
    TestGate mGate[kMaxVoices];
    TestSignal mModulation{1};
    unsigned mStagesSeen = 0;
};

TEST(EnvelopeLanes, EveryWidthMatchesTheScalarStagesBitForBit)
{
    const Lanes::WidthSet& widths = Lanes::SupportedWidths();
    unsigned all = 0;
    for (int stage : {Envelope::kStageAttack, Envelope::kStageDecay, Envelope::kStageSustain,
                      Envelope::kStageRelease, Envelope::kStageFinished, Envelope::kStageIdle})
        all |= 1u << (stage - Envelope::kStageStart);
    for (float sampleRate : {48000.0f, 1000.0f})
    {
        for (int kind : {Envelope::kKindFilter, Envelope::kKindAmplifier})
        {
            for (int i = 1; i < widths.mCount; ++i)
            {
                SCOPED_TRACE(testing::Message() << widths.mWidth[i] << " lanes, kind " << kind
                                                << ", " << sampleRate << " Hz");
                EnvelopePair pair(kind, widths.mWidth[i], sampleRate);
                for (int block = 0; block < 120; ++block)
                {
                    pair.Block(block);
                    if (HasFatalFailure())
                        return;
                }
                EXPECT_EQ(all, pair.StagesSeen() & all) << "every stage is reached";
            }
        }
    }
}

}  // namespace
