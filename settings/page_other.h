#pragma once
// Page 2, the other options: its check boxes over "MainFlag" and the volume area field.
#include "settings/page_rules.h"

extern const CheckBit kOtherChecks[];
extern const int kOtherCheckCount;

// "MainFlag" after OK: the volume area from the combo (no selection: 0), the boxes' bits, the
// other bits as they were.
uint32_t OtherMainFlagOf(uint32_t old, int areaIndex, uint32_t checked);
