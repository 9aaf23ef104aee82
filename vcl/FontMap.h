#pragma once
// The installed fonts that stand in for the fonts the windows were designed with.

#include "Types.h"

#include <QFont>
#include <string>

namespace vcl {

QFont MapFont(const std::string& name, int height, TFontStyles style);

} // namespace vcl
