#pragma once
// The program's start-up: the title, the icon, and the four windows in their order.

// Needs a TApplication; afterwards Form1 is the main window, ready for Application->Run.
void StartUp();
