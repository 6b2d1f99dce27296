// The picture's placement lives beside the other backend-neutral
// presentation code.
#pragma once
#include "platform/letterbox.h"
