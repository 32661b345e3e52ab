#pragma once
// The location of the widgets' construction errors: a CException whose source is
// "jucemeridanelib/widgets/<Class>", as the description errors of the widgets are reported.

#include "basictools/CException.h"

#include <string>

#define WIDGET_THROW(className, message)                                                          \
    throw ::Meridane::CException((message),                                                       \
                                 (std::string("jucemeridanelib/widgets/") + (className)).c_str(), \
                                 __LINE__)
