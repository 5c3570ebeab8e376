// The menu's Install: a descriptor chosen in a file dialog, copied with its archive into
// the application folder when it lies elsewhere, then installed as from a local server.
#pragma once

void ManagerInstallFromFile();
