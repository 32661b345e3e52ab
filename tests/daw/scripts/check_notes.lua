ardour {
	["type"]    = "dsp",
	name        = "Check Notes",
	category    = "Utility",
	license     = "MIT",
	author      = "Tarnix",
	description = [[Plays a chord of three notes: on for half a second, off for half a second.]]
}

function dsp_ioconfig () return { { midi_in = 1, midi_out = 1, audio_in = 0, audio_out = 0 } } end

local half = 24000
local at = 0
local on = false

function dsp_init (rate) half = math.floor (rate) // 2 end

function dsp_run (_, _, n_samples)
	if at + n_samples <= half then
		at = at + n_samples
		return
	end
	local time = math.min (math.max (half - at, 0), n_samples - 1) + 1
	for i, note in ipairs ({ 48, 55, 64 }) do
		if on then
			midiout[i] = { time = time, data = { 0x80, note, 0 } }
		else
			midiout[i] = { time = time, data = { 0x90, note, 100 } }
		end
	end
	on = not on
	at = at + n_samples - half
end
