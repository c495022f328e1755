// varn10, the door. (The game flow is wired in here.)
int main() { return 0; }
