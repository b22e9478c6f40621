// Program entry. (Staged: the foundation issue fills this in.)
int main() { return 0; }
