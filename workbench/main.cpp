// The terminal front end is not built yet.
int main() {
  return 0;
}
