#include "usereditor/shell/main_menu.h"

int main() { ue::shell::RunUserEditor(); }
