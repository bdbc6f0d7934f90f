/*
 * Picks the second start's code, reading args[1] only after a '-'.
 */
#include "main/instance.h"

#include "common/notify.h"

int SecondStartCode(const char* args) {
    if (args && args[0] == '-') {
        if (args[1] == 's') return -1;
        if (args[1] == 'i') return KNM_RESETICON;
    }
    return KNM_SHOW;
}
