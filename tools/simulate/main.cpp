// Headless match runner. (Staged: the world issue fills this in.)
int main() { return 0; }
