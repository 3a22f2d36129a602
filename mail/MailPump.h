#pragma once
// The message pump the mail client hands its encoders. The encoders call it once per line or
// per byte; processing the event loop that often would cost more than the encoding, so it runs
// the pending events (without waiting) only when a few milliseconds have passed since it last
// did: the window repaints and a Cancel button reacts just as promptly.

#include "MailEncoders.h"

TMailPump MakeEncoderPump();
