// Player slots and players.cfg. (Staged.)
