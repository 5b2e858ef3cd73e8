/*
 * Defines the interface's virtual destructor out of line, so derived files can be deleted through
 * the base.
 */
#include "rawplugin/dcraw_file_interface.h"

DCRAWFileInterface::~DCRAWFileInterface() = default;
