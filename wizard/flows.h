#pragma once
// The tasks the main window's buttons start, each a wizard in the window's
// stacked widget. Each returns when its wizard has ended.

class QStackedWidget;

// Quick or advanced recovery.
void recovery_wizard(QStackedWidget* stack, bool advanced);
// Card backup into a card image file.
void image_wizard(QStackedWidget* stack);
// The tools: erase or test a card; after the user backs out of a tool's
// first page, the choice of tool again.
void tool_wizard(QStackedWidget* stack);
// The erase and the test on their own; each returns how its wizard ended
// (1 when the user went back out of its first page).
int erase_wizard(QStackedWidget* stack);
int test_wizard(QStackedWidget* stack);
