// Where a stream can jump without being heard.
//
// A sound that must be moved against its device (the device runs fast or
// slow, or stalled) loses or repeats some frames. Cut anywhere, that is a
// click; cut where the sound matches itself it is not heard: for a periodic
// tone a whole number of periods is an exact match, and for any other sound
// the offset where the frames before the new position look most like the
// frames just played is the least audible, the idea behind WSOLA time-scaling.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// Samples of frames in a PCM format (16-bit signed or 8-bit unsigned, any
// channel count) as signed values, for comparing.
void SamplesOf(const char* frames, size_t count, unsigned bitsPerSample, unsigned channels,
               std::vector<int32_t>& out);

// The offset d in [lowest, highest] (frames, neither 0) at which the stream is
// best continued. `played` holds the last frames played (its size /
// `channels` of them, L), `around` the sound from L frames before offset
// `lowest` up to offset `highest`: frame i of it is at offset lowest - L + i.
// The frames before offset d are compared with those played; the best match
// wins, and among equal matches the one nearest `wanted`.
int64_t BestSplice(const std::vector<int32_t>& played, const std::vector<int32_t>& around,
                   unsigned channels, int64_t lowest, int64_t highest, int64_t wanted);

}  // namespace platform
