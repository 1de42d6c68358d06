// The tone synthesis component.
#pragma once
#include <cstdint>

#include "Component.h"

// Enumerations are one byte that may hold any value.
enum TTGWave : uint8_t { tgSine = 0, tgSquare = 1, tgTriangle = 2, tgSawtooth = 3, tgNoise = 4 };
enum TTGResolution : uint8_t { tg16Bit = 0, tg8Bit = 1 };
enum TTGQuality : uint8_t { tgHiQ = 0, tgLoQ = 1 };
enum TTGAMLevel : uint8_t {
  tgAMLevel1 = 0, tgAMLevel2, tgAMLevel3, tgAMLevel4,
  tgAMLevel5, tgAMLevel6, tgAMLevel7, tgAMLevel8
};
