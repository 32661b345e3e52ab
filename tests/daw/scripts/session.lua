-- Run by Ardour's Lua session tool (ardour7-lua) on a JACK server; see tarnix_in_ardour.py.
-- TARNIX_DAW_PHASE "create": a session with a MIDI track playing chords (Check Notes) into
-- Tarnix3, its output measured (Check Level); five parameters set, the session saved.
-- "automate": the saved session loaded, the filter's cutoff automated (read back by the host
-- while its transport rolls) and the session saved again.
-- "programs": the saved session loaded; programs chosen from Ardour's list of the plug-in's
-- programs (TARNIX_DAW_PROGRAMS, "<program>:<name>;..." as the list names them), which Ardour
-- hands to the plug-in as the program-change parameter's program / (count - 1), the editor
-- closed; each followed by a snapshot of the session ("program-<program>"), which holds the
-- plug-in's state.
-- Any other phase ("reopen", "damaged"): the saved session loaded in a new process; the
-- parameters read back and the chords measured again. Every result is a line starting with
-- "daw: ".
local work = os.getenv ("TARNIX_DAW_WORK")
local phase = os.getenv ("TARNIX_DAW_PHASE")
local folder = work .. "/session"
local values_file = work .. "/values.txt"

local function say (...)
	print ("daw: " .. table.concat ({ ... }, " "))
end

local function find (route, name)
	local i = 0
	while not route:nth_processor (i):isnil () do
		if route:nth_processor (i):display_name () == name then return route:nth_processor (i) end
		i = i + 1
	end
	return nil
end

-- Two seconds of chords: the largest sample, the non-finite samples and the blocks seen.
local function measure (probe)
	ARDOUR.LuaAPI.usleep (2000000)
	local seen = probe:to_insert ():plugin (0):to_luaproc ():shmem ():to_float (0):array ()
	say ("level", string.format ("%.4f", seen[1]), string.format ("%d", seen[2]),
	     string.format ("%d", seen[3]))
end

-- The cutoff swept between its lowest and its highest value twice a second (a quarter second
-- held, a quarter second ramped), over the timeline's first minute; the host plays it back
-- while its transport rolls. Returns the parameter's index and the points written.
local function automate (synth)
	local plugin = synth:to_insert ():plugin (0)
	for i = 0, plugin:parameter_count () - 1 do
		if plugin:parameter_label (i) == "CutOff" then
			local list, events, range = ARDOUR.LuaAPI.plugin_automation (synth, i)
			local rate = Session:nominal_sample_rate ()
			for k = 0, 240 do
				events:add (Temporal.timepos_t (math.floor (k * rate / 4)),
				            k % 4 < 2 and range.lower or range.upper, false, true)
			end
			local parameter = Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, i)
			synth:to_automatable ():automation_control (parameter, false)
			     :set_automation_state (ARDOUR.AutoState.Play)
			return i, list:size ()
		end
	end
	return nil, 0
end

AudioEngine:set_backend ("JACK", "", "")
AudioEngine:start (false)

if phase == "create" then
	assert (create_session (folder, "check", 48000), "no session")
	local midi = ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1)
	local stereo = ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2)
	local route = Session:new_midi_track (midi, stereo, false, ARDOUR.PluginInfo (), nil, nil, 1,
	                                      "Synth", ARDOUR.PresentationInfo.max_order,
	                                      ARDOUR.TrackMode.Normal, true, false):front ()
	local synth = ARDOUR.LuaAPI.new_plugin (Session, "Tarnix3", ARDOUR.PluginType.VST3, "")
	if synth:isnil () then
		say ("no-plugin")
		return
	end
	local notes = ARDOUR.LuaAPI.new_plugin (Session, "Check Notes", ARDOUR.PluginType.Lua, "")
	local probe = ARDOUR.LuaAPI.new_plugin (Session, "Check Level", ARDOUR.PluginType.Lua, "")
	route:add_processor_by_index (notes, 0, nil, true)
	route:add_processor_by_index (synth, 1, nil, true)
	route:add_processor_by_index (probe, 2, nil, true)
	measure (probe)

	local plugin = synth:to_insert ():plugin (0)
	say ("parameters", string.format ("%d", plugin:parameter_count ()))
	local values = io.open (values_file, "w")
	local controls = 0
	for i = 0, plugin:parameter_count () - 1 do
		if plugin:parameter_is_input (i) and plugin:parameter_is_control (i) then
			if controls % 8 == 3 and controls < 40 then
				ARDOUR.LuaAPI.set_processor_param (synth, i, 0.25)
				local value = ARDOUR.LuaAPI.get_processor_param (synth, i)
				say ("set", string.format ("%d %.4f", i, value), plugin:parameter_label (i))
				values:write (string.format ("%d %.6f\n", i, value))
			end
			controls = controls + 1
		end
	end
	values:close ()
	-- The host's edits reach the processor at its next blocks.
	ARDOUR.LuaAPI.usleep (300000)
	Session:save_state ("", false, false, false, false, false)
	say ("saved")
else
	assert (load_session (folder, "check"), "the session did not load")
	local route = Session:route_by_name ("Synth")
	local synth = find (route, "Tarnix3")
	local probe = find (route, "Check Level")
	if synth == nil or probe == nil then
		say ("no-plugin")
		return
	end
	if phase == "programs" then
		local plugin = synth:to_insert ():plugin (0)
		for entry in string.gmatch (os.getenv ("TARNIX_DAW_PROGRAMS") or "", "[^;]+") do
			local program, name = entry:match ("(%d+):(.+)")
			local preset = plugin:preset_by_label (name)
			if preset == nil then
				say ("no-program", program)
			else
				plugin:load_preset (preset)
				ARDOUR.LuaAPI.usleep (1500000)
				Session:save_state ("program-" .. program, false, false, false, false, false)
				say ("program", program)
			end
		end
		measure (probe)
		say ("reopened")
		return
	end
	if phase == "automate" then
		local index, points = automate (synth)
		say ("automated", string.format ("%d %d", index or -1, points))
		Session:save_state ("", false, false, false, false, false)
		say ("saved")
		return
	end
	for line in io.lines (values_file) do
		local index, value = line:match ("(%d+) (%S+)")
		local now = ARDOUR.LuaAPI.get_processor_param (synth, tonumber (index))
		say ("kept", index, value, string.format ("%.6f", now))
	end
	measure (probe)
	say ("reopened")
end
