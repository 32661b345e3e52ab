#!/usr/bin/env python3
"""Tarnix3 in a real DAW: Ardour's Lua session tool, without a window, on a JACK server of its own.

    tarnix_in_ardour.py --bundle <Tarnix3.vst3> --lua-session <ardour7-lua>
                        --scanner <ardour-vst3-scanner>

Ardour's VST3 scanner indexes the bundle (installed in a test home's ~/.vst3) as Ardour does
before it offers a plug-in. Then, in one Ardour process (scripts/session.lua, phase "create"):
a session with a MIDI track whose chords (scripts/check_notes.lua) play into Tarnix3, its output
measured (scripts/check_level.lua): sound, and not one sample that is not finite; five
parameters set to 0.25 through the host, and the session saved. Ardour's own copy of the
parameter values is then taken out of the saved session (and the five controls' values changed
to 0.9), so that only the plug-in's state holds them. In a second process (phase "reopen"):
the session loaded, the five values read back from the restored plug-in, and the chords sound
again. Both processes end with status 0, the plug-in wrote nothing on their outputs, and its
log (in its own file) holds no error. In a third process programs 1, 2 and 17 are chosen from
Ardour's list of the plug-in's programs (the unit's program list, named after the playlist's
entries), which Ardour hands over as the program-change parameter's program / (count - 1), the
editor closed: after each, the session's snapshot holds the plug-in's states on that entry's
preset, the processor's values the controller's and no longer those of the sound before.
(Ardour 7.3 hands every MIDI program change of a track to a VST3 plug-in as program 0: it reads
the program from a third byte that a program change does not have.) A fourth process loads the
session once more with the plug-in's state damaged inside it: Ardour ends with status 0, the
plug-in logs that it cannot read the state, and the chords sound, finite.
Exit status 0 when everything holds; the failures are printed.
"""

import argparse
import base64
import os
import re
import struct
import sys
import tempfile

from ardour_host import (JackServer, check, install, make_env, plugin_log, run_phase, stop,
                         verdict)


def check_level(phase, lines):
    levels = [words for words in lines if words[0] == "level"]
    if not check(len(levels) == 1, "%s: the track's output was measured" % phase):
        return
    peak, non_finite, blocks = float(levels[0][1]), int(levels[0][2]), int(levels[0][3])
    check(blocks > 100, "%s: Ardour processed the track (%d blocks in 2 s)" % (phase, blocks))
    check(peak > 0.01, "%s: the chords sound (largest sample %.4f)" % (phase, peak))
    check(peak < 4.0, "%s: the chords stay in range (largest sample %.4f)" % (phase, peak))
    check(non_finite == 0, "%s: every sample is finite (%d were not)" % (phase, non_finite))


def damage_state(session_file):
    """Overwrites the start of the plug-in's own state inside the saved session's chunk (past the
    chunk's 48-byte header, so that Ardour still finds the state and hands it over), as a
    damaged disk or a careless edit would; returns whether it found the chunk."""
    try:
        with open(session_file) as file:
            text = file.read()
    except OSError:
        return False
    damaged, count = re.subn(r"<chunk>([A-Za-z0-9+/]{64})[A-Za-z0-9+/]{200}",
                             r"<chunk>\g<1>" + "QUJD" * 50, text, count=1)
    with open(session_file, "w") as file:
        file.write(damaged)
    return count == 1


# Ardour's list of the plug-in's programs, as the factory playlist fills it: program, name.
PROGRAMS = [(1, "2 - Three-Oscillator Bass"), (2, "3 - Sub Thump"), (17, "18 - Glass Pad")]
# Values the engine moves by itself (the vocal filter's position).
MOVING = {"FORMANT_LISTENER_X", "FORMANT_LISTENER_Y"}


def plugin_states(session_file):
    """The plug-in's two states inside a saved session's chunk (Ardour's VST3 preset container:
    its chunk list names the component's "Comp" and the controller's "Cont"), as text; empty
    texts when there is none."""
    try:
        with open(session_file) as file:
            found = re.search(r"<chunk>([A-Za-z0-9+/=\s]+)</chunk>", file.read())
        data = base64.b64decode(found.group(1)) if found else b""
        at = data.rindex(b"List")
    except (OSError, ValueError):
        return "", ""
    states = {}
    for entry in range(struct.unpack("<i", data[at + 4:at + 8])[0]):
        start = at + 8 + entry * 20
        offset, size = struct.unpack("<qq", data[start + 4:start + 20])
        states[data[start:start + 4]] = data[offset:offset + size].decode(errors="replace")
    return states.get(b"Comp", ""), states.get(b"Cont", "")


def archive_values(state):
    """The parameter values of a preset archive's text: name -> value."""
    return {name: float(value) for name, value in
            re.findall(r"\d+ ([A-Z][A-Z0-9_]+) ([-+]?\d\.\d+e[-+]\d+)", state)}


def check_programs(work, lines, before):
    """Each program chosen from Ardour's list is played: its snapshot's controller state names
    the entry's preset, and the processor's values are the controller's, not those before."""
    chosen = {int(line[1]) for line in lines if line[0] == "program"}
    for program, label in PROGRAMS:
        if not check(program in chosen, "programs: Ardour lists program %d, \"%s\"" %
                     (program, label)):
            continue
        component, controller = plugin_states(
            os.path.join(work, "session", "program-%d.ardour" % program))
        name = label.split(" - ", 1)[1]
        check(" %s " % name in controller[:200],
              "programs: program %d selects \"%s\" in the controller" % (program, name))
        played, held = archive_values(component), archive_values(controller)
        unlike = [key for key in held if key in played and key not in MOVING and
                  abs(played[key] - held[key]) > 1e-5]
        check(held and not unlike, "programs: program %d plays the controller's preset (%d values "
              "unlike: %s)" % (program, len(unlike), unlike[:5]))
        moved = [key for key in played if key in before and key not in MOVING and
                 abs(played[key] - before[key]) > 1e-5]
        check(len(moved) > 5, "programs: program %d switched the sound (%d values moved)" %
              (program, len(moved)))


def forget_hosts_copy(session_file, parameters):
    """Takes Ardour's own copy of the plug-in's parameter values out of the saved session (its
    list of values, and for the given parameters its controls' values, set to 0.9), so that the
    values a reload finds can only come from the plug-in's state; returns how many it changed."""
    try:
        with open(session_file) as file:
            text = file.read()
    except OSError:
        return 0
    start = text.rfind("<Processor ", 0, text.find('type="vst3"'))
    end = text.find("</Processor>", start)
    if start < 0 or end < 0:
        return 0
    plugin = text[start:end]
    values = re.compile(r'\s*<Port id="\d+" value="[^"]*"/>')
    changed = len(values.findall(plugin))
    plugin = values.sub("", plugin)
    for index in parameters:
        control = re.compile(r'(<Controllable [^>]*value=")[^"]*(" parameter="%d")' % index)
        plugin, count = control.subn(r"\g<1>0.9\2", plugin)
        changed += count
    with open(session_file, "w") as file:
        file.write(text[:start] + plugin + text[end:])
    return changed


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bundle", required=True)
    parser.add_argument("--lua-session", required=True)
    parser.add_argument("--scanner", required=True)
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="tarnix-ardour-")
    env = make_env(work, keep_display=False)
    install(args.bundle, args.scanner, env)

    jack = JackServer(env)
    try:
        status, lines, output = run_phase("create", args.lua_session, jack)
        outputs = [output]
        words = [line[0] for line in lines]
        check(status == 0, "create: Ardour ends with status 0 (got %s)" % status)
        check("no-plugin" not in words, "create: Ardour instantiates Tarnix3")
        check_level("create", lines)
        counts = [int(line[1]) for line in lines if line[0] == "parameters"]
        check(counts and counts[0] > 100, "create: Ardour sees the plug-in's parameters")
        settings = [line for line in lines if line[0] == "set"]
        check(len(settings) == 5, "create: five parameters set (%d)" % len(settings))
        for line in settings:
            check(abs(float(line[2]) - 0.25) < 1e-3,
                  "create: parameter %s reads back as set (%s)" % (line[1], line[2]))
        if not check("saved" in words, "create: the session is saved"):
            print(output[-3000:])
        changed = forget_hosts_copy(os.path.join(work, "session", "check.ardour"),
                                    [int(line[1]) for line in settings])
        check(changed > 100, "the saved session holds the host's copy of the parameters (%d "
              "values)" % changed)

        status, lines, output = run_phase("reopen", args.lua_session, jack)
        words = [line[0] for line in lines]
        check(status == 0, "reopen: Ardour ends with status 0 (got %s)" % status)
        check("no-plugin" not in words, "reopen: the session brings Tarnix3 back")
        kept = [line for line in lines if line[0] == "kept"]
        check(len(kept) == len(settings), "reopen: every parameter set was read back")
        for line in kept:
            check(abs(float(line[2]) - float(line[3])) < 1e-4,
                  "reopen: parameter %s kept its value (saved %s, now %s)" % tuple(line[1:4]))
        check_level("reopen", lines)
        if not check("reopened" in words, "reopen: the script ran to its end"):
            print(output[-3000:])
        outputs.append(output)
        before = archive_values(plugin_states(os.path.join(work, "session", "check.ardour"))[0])

        # Programs from Ardour's list of them, the editor closed.
        status, lines, output = run_phase(
            "programs", args.lua_session, jack,
            {"TARNIX_DAW_PROGRAMS": ";".join("%d:%s" % entry for entry in PROGRAMS)})
        outputs.append(output)
        check(status == 0, "programs: Ardour ends with status 0 (got %s)" % status)
        check_programs(work, lines, before)
        check_level("programs", lines)

        errors = plugin_log(env, outputs)
        check(not errors, "the plug-in's log has no error:\n%s" % "\n".join(errors[:10]))

        # The same session with the plug-in's state damaged: Ardour goes on, the plug-in says
        # why it refused the state, and it plays.
        check(damage_state(os.path.join(work, "session", "check.ardour")),
              "the saved session holds the plug-in's state")
        status, lines, output = run_phase("damaged", args.lua_session, jack)
        words = [line[0] for line in lines]
        check(status == 0, "damaged: Ardour ends with status 0 (got %s)" % status)
        check("no-plugin" not in words, "damaged: the session brings Tarnix3 back")
        check_level("damaged", lines)
        check("reopened" in words, "damaged: the script ran to its end")
        refused = [line for line in plugin_log(env, [output])[len(errors):]
                   if "Preset archive unreadable" in line]
        check(refused, "damaged: the plug-in logs that it cannot read the state")
    finally:
        stop(jack)
    return verdict("Tarnix3 plays, saves and reopens in Ardour")


if __name__ == "__main__":
    sys.exit(main())
