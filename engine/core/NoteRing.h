#pragma once
// Pending note events between two engine blocks.
//
// The Note message pushes events as they arrive; the next block pops them all in order. An entry
// is (note, velocity): note > 0 a note-on, -1 all notes off, any other n <= 0 the note-off of -n.
// The ring holds at most kCapacity - 1 = 63 pending events. A push into a full ring is refused
// (the newest event is dropped), except an all-notes-off, which takes the place of the newest
// pending event so that a panic is never lost.
//
// Audio thread only (messages and blocks come from the same thread); nothing allocates.

namespace TarnixEngine {

class NoteRing
{
public:
    static constexpr int kCapacity = 64;
    static constexpr int kAllNotesOff = -1;

    NoteRing() { Clear(); }

    // False when the event was dropped.
    bool Push(int note, int velocity);
    // False when the ring is empty.
    bool Pop(int& note, int& velocity);
    bool IsEmpty() const { return Pending() <= 0; }
    int Pending() const;
    void Clear();

private:
    int mNote[kCapacity];
    int mVelocity[kCapacity];
    int mWrite = 0;
    int mRead = 0;
};

}  // namespace TarnixEngine
