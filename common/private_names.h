#pragma once
// Names of objects that only this user's programs at this integrity level can create: a
// private namespace bound to the user's SID and the process's integrity level, where the
// system offers one (Windows 6.0 on). A process of a lower integrity level, even of the same
// user, can then neither take such a name first nor open the object. Under Wine, which lacks
// boundary descriptors, and wherever the namespace cannot be had, the plain name is used;
// callers must not rely on the namespace alone.
//
// Processes of a lower integrity level cannot open the namespace either, so objects that the
// hooks open inside other programs do not belong in it.
#include <windows.h>

// `name` inside the namespace ("Kelo64\name") or, failing it, `name` itself, into out (cap
// units). The namespace is opened once per process and kept open until the process ends, so
// the objects in it stay reachable. Returns the length, 0 when it does not fit.
int PrivateObjectName(const wchar_t* name, wchar_t* out, int cap);
