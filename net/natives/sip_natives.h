// The SIP natives' side that the VM host's SIP layer calls.
#pragma once

// Closes the open SIP receiver, if any, posts {-1, its handle (or -1), -20000} to the
// SIP event thread and forgets the handle.
void quorsipAbortReceiver();
