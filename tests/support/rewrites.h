// Random formulas with equivalent rewrites of them, for lines that compare two spellings of one
// function: "and", "or", "not" and exclusive or trees, written in the shapes people write them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace satsweep::testing {

// A tree in a vector: operands have lower indices than their node, the root is last.
struct Tree {
  struct Node {
    char op;  // 'v' a letter, '!' not, '*' and, '+' or, '^' exclusive or
    char letter;
    int left;
    int right;
  };
  std::vector<Node> nodes;
};

// A random tree of `leaves` letters drawn from the first `letters`, with "not" above about a
// quarter of the nodes and exclusive or at `xor_percent` of the binary ones.
inline Tree random_tree(std::mt19937_64& rng, int letters, int leaves, int xor_percent) {
  Tree t;
  std::vector<int> open;
  auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<std::uint64_t>(n)); };
  auto maybe_not = [&](int node) {
    if (pick(4) != 0) return node;
    t.nodes.push_back({'!', 0, node, -1});
    return static_cast<int>(t.nodes.size()) - 1;
  };
  for (int i = 0; i < leaves; ++i) {
    t.nodes.push_back({'v', static_cast<char>('a' + pick(letters)), -1, -1});
    open.push_back(maybe_not(static_cast<int>(t.nodes.size()) - 1));
    while (open.size() >= 2 && (pick(2) == 0 || i == leaves - 1)) {
      const int right = open.back();
      open.pop_back();
      const char op = pick(100) < xor_percent ? '^' : (pick(2) == 0 ? '*' : '+');
      t.nodes.push_back({op, 0, open.back(), right});
      open.back() = maybe_not(static_cast<int>(t.nodes.size()) - 1);
    }
  }
  return t;
}

// The exclusive or of all `letters` letters, in a random order and a random bracketing.
inline Tree random_parity(std::mt19937_64& rng, int letters) {
  std::vector<int> order(static_cast<std::size_t>(letters));
  std::iota(order.begin(), order.end(), 0);
  std::shuffle(order.begin(), order.end(), rng);
  Tree t;
  std::vector<int> open;
  for (const int l : order) {
    t.nodes.push_back({'v', static_cast<char>('a' + l), -1, -1});
    open.push_back(static_cast<int>(t.nodes.size()) - 1);
  }
  while (open.size() > 1) {  // join two random neighbours
    const std::size_t k = rng() % (open.size() - 1);
    t.nodes.push_back({'^', 0, open[k], open[k + 1]});
    open[k] = static_cast<int>(t.nodes.size()) - 1;
    open.erase(open.begin() + static_cast<std::ptrdiff_t>(k) + 1);
  }
  return t;
}

// Writes `t` as a line. With `rewrite`, each node is written in a random equivalent form: its
// operands swapped, "and" and "or" through De Morgan or regrouped, a triple "not", and exclusive
// or in one of (x*(!y))+((!x)*y), (x+y)*(!(x*y)) or !((x*y)+((!x)*(!y))), sometimes with its
// operands negated in pairs. Without it, every exclusive or is written in the first form.
inline std::string write_tree(const Tree& t, std::mt19937_64& rng, bool rewrite) {
  std::vector<std::string> text(t.nodes.size());
  std::vector<char> plain(t.nodes.size(), 0);  // the operator of a node written "(x op y)"
  std::vector<std::pair<std::string, std::string>> parts(t.nodes.size());
  auto coin = [&rng, rewrite] { return rewrite && rng() % 2 == 0; };
  auto neg = [](const std::string& x) { return "(!" + x + ")"; };
  for (std::size_t i = 0; i < t.nodes.size(); ++i) {
    const Tree::Node& n = t.nodes[i];
    if (n.op == 'v') {
      text[i] = std::string(1, n.letter);
      continue;
    }
    std::string x = text[static_cast<std::size_t>(n.left)];
    if (n.op == '!') {
      text[i] = coin() && rng() % 4 == 0 ? neg(neg(neg(x))) : neg(x);
      continue;
    }
    auto yi = static_cast<std::size_t>(n.right);
    std::string y = text[yi];
    if (coin()) std::swap(x, y), yi = static_cast<std::size_t>(n.left);
    if (n.op == '^') {
      if (coin()) x = neg(x), y = neg(y);  // !x xor !y is x xor y
      switch (rewrite ? rng() % 3 : 0) {
        case 0:
          text[i] = "((" + x + "*" + neg(y) + ")+(" + neg(x) + "*" + y + "))";
          break;
        case 1:
          text[i] = "((" + x + "+" + y + ")*(!(" + x + "*" + y + ")))";
          break;
        default:
          text[i] = "(!((" + x + "*" + y + ")+(" + neg(x) + "*" + neg(y) + ")))";
          break;
      }
      continue;
    }
    const char other = n.op == '*' ? '+' : '*';
    if (coin()) {
      text[i] = "(!(" + neg(x) + other + neg(y) + "))";
    } else if (plain[yi] == n.op && coin()) {  // x op (y1 op y2) regrouped as (x op y1) op y2
      const auto& [y1, y2] = parts[yi];
      text[i] = "((" + x + n.op + y1 + ")" + n.op + y2 + ")";
    } else {
      text[i] = "(" + x + n.op + y + ")";
      plain[i] = n.op;
      parts[i] = {x, y};
    }
  }
  return text.back();
}

// The same tree with one node changed: a letter replaced or an operator turned into another.
inline Tree changed_once(Tree t, std::mt19937_64& rng, int letters) {
  Tree::Node& n = t.nodes[rng() % t.nodes.size()];
  if (n.op == 'v') {
    n.letter = static_cast<char>('a' + (n.letter - 'a' + 1) % letters);
  } else if (n.op == '!') {
    n.op = 'v', n.letter = 'a';
  } else {
    n.op = n.op == '*' ? '+' : n.op == '+' ? '^' : '*';
  }
  return t;
}

// "A xor B" in its first spelling.
inline std::string exclusive_or(const std::string& a, const std::string& b) {
  return "((" + a + "*(!" + b + "))+((!" + a + ")*" + b + "))";
}

// "A and not B": unsatisfiable exactly when A implies B.
inline std::string miter(const std::string& a, const std::string& b) {
  return "(" + a + ")*(!(" + b + "))";
}

}  // namespace satsweep::testing
