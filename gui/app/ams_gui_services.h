// The emulator's side of the application manager's host services: the JAD file
// dialog (GTFL), the protection-domain question (SEQR), the manager's state broadcast
// and the open project's screen, heap and archive settings.
#pragma once

void InstallAmsGuiServices();
