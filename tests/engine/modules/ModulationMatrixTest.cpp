/*
 * Feeds known signals through a modulation matrix and checks what each route puts out for a voice.
 * The rig holds one input with a single value per block and one with a full block, and sends voice
 * states and amounts as commands. A test takes a route's output, connects its input and starts the
 * voice before Process, then reads the result through the pointer it took.
 */
#include "engine/modules/ModulationMatrix.h"

#include <gtest/gtest.h>

using namespace TarnixEngine;

namespace {

struct MatrixRig
{
    ModulationMatrix matrix;
    ModulationMatrixCommand command;
    float controlBuffer[kSignalBufferSize] = {};
    float audioBuffer[kSignalBufferSize] = {};
    ModulationSignal control;  // one value per block
    ModulationSignal audio;    // a full block

    MatrixRig()
    {
        EXPECT_EQ(matrix.Init(command, ModulationMatrix::kSetVoiceCount, 44100), 0);
        control.mRateFlag = 1;
        // The data pointer sits kHistory samples into the buffer, so that indexes down to
        // -kHistory stay inside it.
        control.mData = controlBuffer + kHistory;
        audio.mRateFlag = 0;
        audio.mData = audioBuffer + kHistory;
        for (int j = 0; j < kBlockSize; ++j)
            audio.mData[j] = static_cast<float>(j + 1);
    }

    void SetVoiceState(int voice, int state)
    {
        // The command object is shared by both helpers and keeps its fields between calls, so each
        // helper sets the voice again.
        command.mVoice = voice;
        command.mVoiceState = state;
        matrix.HandleCommand(command, ModulationMatrix::kSetVoiceState);
    }
    void SetAmount(int route, int voice, float amount)
    {
        command.mRoute = route;
        command.mVoice = voice;
        command.mAmount = amount;
        matrix.HandleCommand(command, ModulationMatrix::kSetAmount);
    }
};

TEST(ModulationMatrixTest, ScalesOneValueAndAudioInputsByTheRouteAmount)
{
    MatrixRig rig;
    ModulationSignal* lfoRoute = rig.matrix.GetSource(0, 3);
    ModulationSignal* audioRoute = rig.matrix.GetSource(1, 3);
    rig.matrix.Connect(0, &rig.control, 3);
    rig.matrix.Connect(1, &rig.audio, 3);
    rig.SetVoiceState(3, kVoicePlaying);
    rig.control.mData[0] = 0.5f;
    rig.SetAmount(0, 3, -2.0f);
    rig.SetAmount(1, 3, 0.25f);

    rig.matrix.Process();

    EXPECT_EQ(lfoRoute->mRateFlag, 1);
    EXPECT_FLOAT_EQ(lfoRoute->mData[0], -1.0f);  // the new amount is there in the next block
    EXPECT_EQ(audioRoute->mRateFlag, 0);
    for (int j = 0; j < kBlockSize; ++j)
        EXPECT_FLOAT_EQ(audioRoute->mData[j], 0.25f * static_cast<float>(j + 1)) << j;

    // The next audio block keeps the end of this one as its history.
    rig.matrix.Process();
    // The last input sample is 44, so slot -1 holds 0.25 x 44 = 11. The oldest history slot comes
    // from index 44 - kHistory, whose ramp value is one higher.
    EXPECT_FLOAT_EQ(audioRoute->mData[-1], 0.25f * kBlockSize);
    EXPECT_FLOAT_EQ(audioRoute->mData[-kHistory], 0.25f * (kBlockSize - kHistory + 1));
}

TEST(ModulationMatrixTest, ClearsAStoppedVoiceAndAReleasedRouteOnce)
{
    MatrixRig rig;
    ModulationSignal* out = rig.matrix.GetSource(2, 0);
    rig.matrix.Connect(2, &rig.audio, 0);
    rig.SetVoiceState(0, kVoicePlaying);
    rig.matrix.Process();
    // No amount is set in this test, so a nonzero sample here rests on the amount a route starts
    // with. Without it the zero checks below would prove nothing.
    ASSERT_NE(out->mData[5], 0.0f);

    rig.SetVoiceState(0, kVoiceIdle);
    rig.matrix.Process();
    for (int j = -kHistory; j < kBlockSize; ++j)
        EXPECT_EQ(out->mData[j], 0.0f) << j;

    rig.SetVoiceState(0, kVoicePlaying);
    rig.matrix.Process();
    ASSERT_NE(out->mData[5], 0.0f);
    rig.matrix.ReleaseSource(2);
    EXPECT_FALSE(rig.matrix.IsRouteActive(2));
    rig.matrix.Process();
    EXPECT_EQ(out->mData[5], 0.0f);

    // An unconnected route of a playing voice outputs 0.
    ModulationSignal* empty = rig.matrix.GetSource(4, 0);
    // Voice 0 is still playing here, so the zero comes from the missing input and not from a
    // stopped voice.
    rig.matrix.Process();
    EXPECT_EQ(empty->mData[0], 0.0f);
}

}  // namespace
