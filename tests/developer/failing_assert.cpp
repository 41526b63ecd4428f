// Fails its assertion on purpose: the developer-build test reads the message the assertion prints.
#include <cassert>

int main(int argc, char**) {
    assert(argc == 0 && "a developer build keeps its assertions");
    return 0;
}
