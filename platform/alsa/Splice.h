// Where a stream can jump without being heard.
//
// A sound that must be moved against its device (the device runs fast or
// slow, or stalled) loses or repeats some frames. Cut anywhere, that is a
// click; cut where the sound matches itself it is not heard: for a periodic
// tone a whole number of periods is an exact match, and for any other sound
// the offset where the frames before the new position look most like the
// frames just played is the least audible, the idea behind WSOLA time-scaling;
// and where even that does not match exactly (a tone whose period is longer
// than the offsets searched), a short cross-fade from the sound as it would
// have gone on into the sound from the new place leaves no step.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// Samples of frames in a PCM format (16-bit signed or 8-bit unsigned, any
// channel count) as signed values, for comparing.
void SamplesOf(const char* frames, size_t count, unsigned bitsPerSample, unsigned channels,
               std::vector<int32_t>& out);

struct SpliceChoice {
  int64_t offset;
  uint64_t mismatch;  // the sum of squared differences; 0 for an exact match
};

// The offset d in [lowest, highest] (frames, neither 0) at which the stream is
// best continued. `played` holds the last frames played (its size /
// `channels` of them, L), `around` the sound from L frames before offset
// `lowest` up to offset `highest`: frame i of it is at offset lowest - L + i.
// The frames before offset d are compared with those played; the best match
// wins, among equal matches the one nearest `wanted`, and of two as near the
// lower.
SpliceChoice BestSplice(const std::vector<int32_t>& played, const std::vector<int32_t>& around,
                        unsigned channels, int64_t lowest, int64_t highest, int64_t wanted);

// Blends `count` frames in a PCM format (as for SamplesOf) from `from`, the
// sound as it would have gone on, into `into`, the sound from the new place:
// the first frame nearly all `from`, the last nearly all `into`.
void CrossFade(const char* from, char* into, size_t count, unsigned bitsPerSample, unsigned channels);

}  // namespace platform
