// Ends with the pointer speed as its exit code. Wine keeps a system parameter that a process
// has read in that process, so a test that wants to see what another program set asks a new
// process.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    int speed = 0;
    if (!SystemParametersInfoW(SPI_GETMOUSESPEED, 0, &speed, 0)) return -1;
    return speed;
}
