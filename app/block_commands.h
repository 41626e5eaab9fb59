// The two user commands: write one line of text into a block, read a block back.
#pragma once

#include "command_host.h"

void WriteBlock(CommandHost& host);
void ReadBlock(CommandHost& host);
