// varnkill, the maintenance program.
int main() { return 0; }
