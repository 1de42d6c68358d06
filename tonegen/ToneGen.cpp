#include "ToneGen.h"
