#pragma once
// The message boxes behind Prompt: real QMessageBox boxes with the program's
// Chinese titles and icons. The program installs it at start-up; tests leave
// it out and answer through Prompt::QueueAnswer.
void InstallPromptBackend();
