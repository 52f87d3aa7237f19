// The program of a link check (cmake/KestoTargets.cmake, kesto_link_check): it is never run. Its link
// takes in every object of one library and only the libraries below it.
int main() { return 0; }
