// The wave image: its header, its build from the voices, and its export.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Random.h"
#include "ReplaceFile.h"
#include "SoundSystem.h"
#include "ToneGen.h"
#include "Voices.h"

// Builds a complete wave file in memory from the main tone and eight partial voices, and writes
// that block to disk on request. A build fixes the data size, drops the old image, allocates a new
// one, then lays down header, silence and voices in that order, with the envelope last if wanted.
// The block and its size live in the component until the next build, and both allocation and
// release go through one process-wide pair of functions.
static_assert(std::endian::native == std::endian::little, "the header is copied as it lies in memory");

namespace {

constexpr TImageMemory standardMemory{[](size_t size) { return std::malloc(size); },
                                      [](void* block) { std::free(block); }};
TImageMemory imageMemory = standardMemory;

}  // namespace

TImageMemory SetImageMemory(TImageMemory Memory) {
  const TImageMemory previous = imageMemory;
  // Both functions must be given; otherwise the malloc/free pair goes in whole, so allocation and
  // release never come from different sets.
  imageMemory = Memory.Allocate && Memory.Release ? Memory : standardMemory;
  return previous;
}

void BuildWaveHeader(bool Stereo, bool Is16Bit, bool HiQ, uint32_t DataSize, TWaveHeader& Header) {
  const uint16_t channels = Stereo ? 2 : 1;
  const uint16_t bits = Is16Bit ? 16 : 8;
  const uint32_t rate = HiQ ? 96000 : 44100;
  std::memcpy(Header.RiffId, "RIFF", 4);
  // The RIFF size leaves out its own 8-byte chunk head: 44 - 8 = 36. The silent tail is not
  // counted either.
  Header.RiffSize = DataSize + 36;
  std::memcpy(Header.WaveId, "WAVE", 4);
  std::memcpy(Header.FmtId, "fmt ", 4);
  Header.FmtSize = 16;
  Header.wFormatTag = 1;
  Header.nChannels = channels;
  Header.nSamplesPerSec = rate;
  Header.nAvgBytesPerSec = channels * rate * (bits / 8);
  Header.nBlockAlign = static_cast<uint16_t>(channels * (bits / 8));
  Header.wBitsPerSample = bits;
  std::memcpy(Header.DataId, "data", 4);
  Header.DataSize = DataSize;
}

void TToneGen::ReleaseImage() {
  if (!FWaveImage) return;
  imageMemory.Release(FWaveImage);
  FWaveImage = nullptr;
  FWaveImageSize = 0;
}

bool TToneGen::Generate(bool WithEnvelope) {
  const uint32_t savedSeed = rtl::RandSeed();
  // A fixed start makes equal settings give equal noise, since noise voices draw from this shared
  // state one after another.
  rtl::SetRandSeed(1);

  const bool is16Bit = FResolution == tg16Bit;
  const bool hiQ = FQuality == tgHiQ;
  const int64_t bytesPerSample = is16Bit ? 2 : 1;
  const int64_t samplesPer10ms = hiQ ? 960 : 441;
  // Multiplying before dividing keeps the part milliseconds: 5 ms at 44100 Hz in 16 bits is 2 * 5
  // * 441 / 10 = 441 bytes, which cuts the last sample in half.
  const int64_t mono = bytesPerSample * FDuration * samplesPer10ms / 10;
  const uint32_t dataSize = static_cast<uint32_t>(FStereo ? 2 * mono : mono);

  TWaveHeader header;
  BuildWaveHeader(FStereo, is16Bit, hiQ, dataSize, header);

  // An asynchronous or looping sound reads the old image until it is stopped.
  PlaySoundA(nullptr, nullptr, 0);
  ReleaseImage();
  const size_t imageSize = size_t{dataSize} + WaveHeaderSize + ImageTailSize;
  FWaveImage = static_cast<uint8_t*>(imageMemory.Allocate(imageSize));
  if (!FWaveImage) return false;
  FWaveImageSize = static_cast<int32_t>(imageSize);
  std::memcpy(FWaveImage, &header, sizeof header);

  struct Voice {
    int32_t a, f;
    uint8_t w;
    bool Sounds() const { return a > 0 && f > 0; }
  };
  std::array<Voice, 1 + PartialVoiceCount> voices;
  int32_t sum = 0;
  for (int16_t a : FAMAmplitudes) sum += a;
  voices[0] = {100 - sum, FFrequency, FWaveform};
  for (int v = 0; v < PartialVoiceCount; ++v) {
    int32_t a = FAMAmplitudes[v];
    // Partials adding up to more than 100 are scaled to share it: 80 and 70 become 53 and 46,
    // while the main voice gets -50 and stays silent.
    if (sum > 100) a = a * 100 / sum;
    const long double value = FAMFrequencies[v];
    int32_t f = 0;  // a voice left at 0 is skipped
    if (std::isfinite(value)) {
      if (FAMUseMultiplier) {
        const long double whole = truncl(FFrequency * value);
        if (whole > 20000 || whole < 20) {
          if (Designing()) ShowRangeMessage(20, 20000);
          f = whole > 20000 ? 20000 : 20;
        } else {
          f = static_cast<int32_t>(whole);
        }
      } else {
        const long double whole = truncl(value);
        // The limits keep the later cast to int16_t exact; negative values pass here but are
        // skipped by Sounds().
        if (whole >= INT16_MIN && whole <= INT16_MAX) f = static_cast<int32_t>(whole);
      }
    }
    voices[1 + v] = {a, f, FAMWaveforms[v]};
  }

  // The first voice that sounds stores every frame it visits; silence goes
  // wherever no voice writes.
  const uint32_t frameSize = (is16Bit ? 2 : 1) * (FStereo ? 2 : 1);
  const bool anySounds = std::any_of(voices.begin(), voices.end(), [](const Voice& v) { return v.Sounds(); });
  // Counted in whole frames, so 441 bytes of 16-bit mono give 221 frames or 442 bytes, the excess
  // landing in the tail.
  const size_t stored = anySounds ? size_t{tonegen::VisitedFrames(dataSize, frameSize)} * frameSize : 0;
  std::memset(FWaveImage + WaveHeaderSize + stored, is16Bit ? 0 : 128, imageSize - WaveHeaderSize - stored);

  uint8_t* data = FWaveImage + WaveHeaderSize;
  const tonegen::SampleFormat format{is16Bit, FStereo, static_cast<uint32_t>(samplesPer10ms * 100)};
  bool first = true;
  for (const Voice& v : voices) {
    if (!v.Sounds()) continue;
    // Later voices add to what the first one stored, so exactly one call may store.
    tonegen::RenderVoice(data, dataSize, format, v.a, static_cast<int16_t>(v.f), v.w, first);
    first = false;
  }

  FEnvelopeDirty = true;
  FToneDirty = false;
  FEnvelopeApplied = false;
  if (WithEnvelope) ApplyEnvelope(data, static_cast<int32_t>(dataSize), FStereo);

  rtl::SetRandSeed(savedSeed);
  return true;
}

bool TToneGen::ExportFile(const std::string& FileName) const {
  // The size includes the tail, so the file runs 32 bytes past its data.
  if (!FWaveImage) return false;
  // Never leaves a file that is neither the old one nor the whole image.
  return tonegen::ReplaceFileWhole(FileName, FWaveImage, static_cast<size_t>(FWaveImageSize));
}
