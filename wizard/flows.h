#pragma once
// The tasks the main window's buttons start, each a wizard in the window's
// stacked widget. Each returns when its wizard has ended.

class QStackedWidget;

// Quick or advanced recovery.
void recovery_wizard(QStackedWidget* stack, bool advanced);
// Card backup into a card image file.
void image_wizard(QStackedWidget* stack);
// The tools: erase or test a card.
void tool_wizard(QStackedWidget* stack);
