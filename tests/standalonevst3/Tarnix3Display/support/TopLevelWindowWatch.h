#pragma once
// Watches the screen's top-level windows through a display connection of its own: the windows
// made and the number destroyed since the watch began, as the X server tells them. Kept apart
// from the tests' sources so that the X11 headers' macros (KeyPress, None, Status) never meet
// JUCE's names. Test thread only.

#include <memory>
#include <vector>

namespace TarnixTest {

class TopLevelWindowWatch
{
public:
    TopLevelWindowWatch();
    ~TopLevelWindowWatch();

    bool IsOpen() const { return mConnection != nullptr; }
    // Takes in what the server has told so far (after a round trip of the watch's own).
    void Collect();
    const std::vector<unsigned long>& Made() const { return mMade; }
    int Destroyed() const { return mDestroyed; }

private:
    struct Connection;
    std::unique_ptr<Connection> mConnection;
    std::vector<unsigned long> mMade;
    int mDestroyed = 0;
};

}  // namespace TarnixTest
