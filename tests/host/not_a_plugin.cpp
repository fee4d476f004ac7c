// Holds one function that takes nothing, keeps no state and returns 0.
int NotTheExportsYouAreLookingFor() {
    return 0;
}
