#pragma once
// Everything a form of the program uses.

#include "Application.h"
#include "Button.h"
#include "Controls.h"
#include "Dialogs.h"
#include "Edit.h"
#include "Font.h"
#include "Form.h"
#include "Image.h"
#include "Label.h"
#include "Memo.h"
#include "RadioButton.h"
#include "Timer.h"
#include "Types.h"
