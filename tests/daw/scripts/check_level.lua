ardour {
	["type"]    = "dsp",
	name        = "Check Level",
	category    = "Utility",
	license     = "MIT",
	author      = "Tarnix",
	description = [[Passes its two channels through; keeps in its shared memory the largest
	                sample, how many samples were not finite and how many blocks it saw.]]
}

function dsp_ioconfig () return { { audio_in = 2, audio_out = 2 } } end

function dsp_init (rate)
	self:shmem ():allocate (3)
	self:shmem ():clear ()
end

function dsp_run (ins, outs, n_samples)
	local seen = self:shmem ():to_float (0):array ()
	for c = 1, 2 do
		local a = ins[c]:array ()
		for i = 1, n_samples do
			local v = a[i]
			if v ~= v or v == math.huge or v == -math.huge then
				seen[2] = seen[2] + 1
			elseif math.abs (v) > seen[1] then
				seen[1] = math.abs (v)
			end
		end
		if ins[c] ~= outs[c] then ARDOUR.DSP.copy_vector (outs[c], ins[c], n_samples) end
	end
	seen[3] = seen[3] + 1
end
