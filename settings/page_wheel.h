#pragma once
// Page 0, the wheel options: its check boxes and how "WheelFlag" is rebuilt on OK.
#include "settings/page_rules.h"

extern const CheckBit kWheelChecks[];
extern const int kWheelCheckCount;

// "WheelFlag" from the controls: the checked bits, the two lines combos' indexes and the
// precise reset position; every other bit becomes 0.
uint32_t WheelFlagOf(uint32_t checked, int vIndex, int hIndex, int resetPos);
