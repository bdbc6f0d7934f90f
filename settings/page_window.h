#pragma once
// Page 1, the window options: its check boxes over "MainFlag" and "WndFlag".
#include "settings/page_rules.h"

extern const CheckBit kWindowChecks[];
extern const int kWindowCheckCount;
