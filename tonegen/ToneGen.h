// The tone synthesis component.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "Classes.h"
#include "Component.h"
#include "NoteNames.h"

// Enumerations are one byte that may hold any value.
enum TTGWave : uint8_t { tgSine = 0, tgSquare = 1, tgTriangle = 2, tgSawtooth = 3, tgNoise = 4 };
enum TTGResolution : uint8_t { tg16Bit = 0, tg8Bit = 1 };
enum TTGQuality : uint8_t { tgHiQ = 0, tgLoQ = 1 };
enum TTGAMLevel : uint8_t {
  tgAMLevel1 = 0, tgAMLevel2, tgAMLevel3, tgAMLevel4,
  tgAMLevel5, tgAMLevel6, tgAMLevel7, tgAMLevel8
};

constexpr int WaveHeaderSize = 44;
// Silence after the data, outside the RIFF chunk: room for a cut last sample
// and for the frame the envelope treats just past the data.
constexpr int ImageTailSize = 32;
constexpr int PartialVoiceCount = 8;

// RIFF/WAVE PCM header with a 16-byte format chunk; every number little-endian.
struct TWaveHeader {
  char RiffId[4];
  uint32_t RiffSize;
  char WaveId[4];
  char FmtId[4];
  uint32_t FmtSize;
  uint16_t wFormatTag;
  uint16_t nChannels;
  uint32_t nSamplesPerSec;
  uint32_t nAvgBytesPerSec;
  uint16_t nBlockAlign;
  uint16_t wBitsPerSample;
  char DataId[4];
  uint32_t DataSize;
};
static_assert(sizeof(TWaveHeader) == WaveHeaderSize);

void BuildWaveHeader(bool Stereo, bool Is16Bit, bool HiQ, uint32_t DataSize, TWaveHeader& Header);

// Where wave images come from: Allocate returns a block aligned like
// malloc's, or null (the build writes every byte of it); Release frees one.
// Process-wide, like the class library's memory manager; tests replace it to
// count builds or to fail one. A block goes back through whichever Release is
// installed then, so a replacement hands malloc's blocks to free.
struct TImageMemory {
  void* (*Allocate)(size_t Size);
  void (*Release)(void* Block);
};
// Installs `Memory` and returns the one in use before; {} restores malloc/free.
TImageMemory SetImageMemory(TImageMemory Memory);

// Cases the synthesis settles on its own:
// - a triangle voice whose half period is 0 (above 29400 Hz at 44100 Hz) holds its low level;
// - a partial-voice frequency value that is not finite silences its voice;
// - a value in hertz that does not fit a signed 16-bit whole number silences its voice;
// - a main amplitude of 32770 or more has its level product formed in 64 bits, so it is just louder and wraps;
// - a Resolution or Quality byte other than tg16Bit or tgHiQ builds as tg8Bit or tgLoQ.
// Registered with the class registry as "TToneGen", so stored forms write and
// read its published properties and "AMArrayData".
class TToneGen : public TComponent {
 public:
  explicit TToneGen(TComponent* AOwner = nullptr);
  ~TToneGen() override;

  int16_t Frequency() const { return FFrequency; }
  void SetFrequency(int16_t Value);
  int16_t Duration() const { return FDuration; }
  void SetDuration(int16_t Value);
  TTGWave Waveform() const { return FWaveform; }
  void SetWaveform(TTGWave Value);
  int16_t Attack() const { return FAttack; }
  void SetAttack(int16_t Value);
  int16_t Hold() const { return FHold; }
  void SetHold(int16_t Value);
  int16_t Decay() const { return FDecay; }
  void SetDecay(int16_t Value);
  int16_t Sustain() const { return FSustain; }
  void SetSustain(int16_t Value);
  int16_t Release() const { return FRelease; }
  void SetRelease(int16_t Value);
  bool Async() const { return FAsync; }
  void SetAsync(bool Value) { FAsync = Value; }
  bool Loop() const { return FLoop; }
  void SetLoop(bool Value) { FLoop = Value; }
  TTGResolution Resolution() const { return FResolution; }
  void SetResolution(TTGResolution Value);
  TTGQuality Quality() const { return FQuality; }
  void SetQuality(TTGQuality Value);
  int16_t LeftVolume() const { return FLeftVolume; }
  void SetLeftVolume(int16_t Value);
  int16_t RightVolume() const { return FRightVolume; }
  void SetRightVolume(int16_t Value);
  bool Stereo() const { return FStereo; }
  void SetStereo(bool Value);
  TTGAMLevel AMLevel() const { return FAMLevel; }
  // A level outside the eight voices selects no entry: the three copies then
  // keep their values (only the tone is marked), and writing them changes no
  // voice.
  void SetAMLevel(TTGAMLevel Value);
  int16_t AMAmplitude() const { return FAMAmplitude; }
  void SetAMAmplitude(int16_t Value);
  TTGWave AMWaveform() const { return FAMWaveform; }
  void SetAMWaveform(TTGWave Value);
  float AMFrequency() const { return FAMFrequency; }
  void SetAMFrequency(float Value);
  bool AMUseMultiplier() const { return FAMUseMultiplier; }
  void SetAMUseMultiplier(bool Value);

  void Play();
  void PlayADSR();
  void Stop();
  void PresetVolume();
  bool Prepare();
  bool PrepareADSR();
  void ResetAM();
  // Sets one voice as given, unclamped and unchecked; the selected-voice copies
  // stay as they are. A voice outside the eight changes nothing but the mark.
  void SetAMParameter(TTGAMLevel Voice, int16_t Amplitude, float Frequency, TTGWave Waveform);
  // The image as last built (header first), or null; valid until the next build.
  const uint8_t* GetDataBuffer() const { return FWaveImage; }
  bool ExportFile(const std::string& FileName) const;

  // A note name (see ParseNote) for the main tone, from the octave last used.
  // Returns the frequency now set, or 0 when the text is no usable note; then
  // nothing changes.
  int32_t SetNote(std::string Text);
  // The same for a voice: its frequency value becomes the note's hertz, or
  // that divided by Frequency while AMUseMultiplier is true. Returns the value
  // stored, or 0.0 when nothing changed, which is also the answer for a voice
  // outside the eight. The selected-voice copies stay as they are.
  float SetAMNote(TTGAMLevel Voice, std::string Text);

  // After the design position, "AMArrayData": the eight voices as a 100-byte
  // block, always stored.
  void DefineProperties(TFiler* Filer) override;

  static int32_t GetInstanceCount();
  static uint32_t GetSavedVolume();

 private:
  friend struct ToneGenTestAccess;

  bool Generate(bool WithEnvelope);
  void ReleaseImage();
  void ApplyEnvelope(uint8_t* Data, int32_t DataSize, bool IsStereo);
  int16_t CheckRange(int16_t Min, int16_t Max, int16_t Value);
  int16_t CheckPercent(int16_t Value) { return CheckRange(0, 100, Value); }
  void ShowRangeMessage(int32_t Min, int32_t Max);
  void StartPlayback();
  void ApplyVolume();
  uint32_t GetDeviceVolume();
  bool Designing() const { return (ComponentState() & csDesigning) != 0; }
  // The block of "AMArrayData": the index of the last record (7), then per
  // voice its amplitude, waveform and frequency value, each 4 bytes
  // little-endian.
  void WriteAMArray(TStream& Stream);
  // Reads records up to the stored index (a negative one reads none, one above
  // 7 reads eight) straight into the voices, field by field: a block cut short
  // raises EReadError with the fields before the cut already stored. Leaves
  // the selected-voice copies and the tone mark alone.
  void ReadAMArray(TStream& Stream);
  // The entry index of the selected voice, or -1 when it names none.
  int SelectedVoice() const { return FAMLevel < PartialVoiceCount ? FAMLevel : -1; }

  bool FToneDirty = true;
  bool FEnvelopeDirty = true;
  bool FEnvelopeApplied = true;
  bool FIdle = true;
  uint8_t* FWaveImage = nullptr;
  int32_t FWaveImageSize = 0;
  int16_t FFrequency = 440;
  int16_t FDuration = 100;
  TTGWave FWaveform = tgSine;
  int16_t FAttack = 10;
  int16_t FHold = 5;
  int16_t FDecay = 20;
  int16_t FSustain = 50;
  int16_t FRelease = 30;
  bool FAsync = true;
  bool FLoop = false;
  TTGResolution FResolution = tg16Bit;
  TTGQuality FQuality = tgHiQ;
  int16_t FLeftVolume = 100;
  int16_t FRightVolume = 100;
  uint32_t FDeviceID = 0;
  bool FStereo = false;
  int16_t FAMAmplitude = 0;
  TTGWave FAMWaveform = tgSine;
  float FAMFrequency = 0.5f;
  bool FAMUseMultiplier = true;
  int32_t FOctave = 4;
  TTGAMLevel FAMLevel = tgAMLevel1;
  std::array<int16_t, PartialVoiceCount> FAMAmplitudes{};
  std::array<TTGWave, PartialVoiceCount> FAMWaveforms{};
  std::array<float, PartialVoiceCount> FAMFrequencies{};
  std::array<int32_t, PartialVoiceCount> FAMOctaves{};
};
