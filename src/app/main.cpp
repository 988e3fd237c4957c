/*
 * Passes the command line unchanged to App::Main and returns its result.
 */
#include "app/App.h"

int main(int argc, char** argv) {
    return Corvane::Velomir::App::Main(argc, argv);
}
