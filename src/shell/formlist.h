#pragma once

// Registers every screen of the program with the form registry, by the
// name that its menu button and the other screens open it by.
void registerForms();
