// What the host side can see of the permission question: how many questions the
// running applications have put on the screen so far (any thread may read it).
#pragma once

#include <cstdint>

std::int32_t UserConfirmQuestionsShown();
