// The main window and the screen flow. (Staged.)
