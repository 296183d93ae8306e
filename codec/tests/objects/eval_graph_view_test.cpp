#include "objects/eval_graph_view.h"

#include <gtest/gtest.h>

using namespace kestrand;

// Every value of the decoded graph lands in its own member of the document's
// graph: node fields and edge ids by position, the ten words of an edge in order.
TEST(EvalGraphView, NodesAndEdgesByPosition) {
  EvaluationGraph graph;
  graph.value96 = 96;
  graph.value97 = 97;
  EvaluationGraphNode node;
  node.node_index = 3;
  node.node_word93 = 93;
  node.node_word95 = 95;
  node.object = 0x2A;
  node.edge_ids = {10, 11, 12, 13};
  node.flag290 = true;
  EvaluationGraphNode plain;
  plain.node_index = 4;
  graph.nodes = {node, plain};
  EvaluationGraphEdge edge;
  edge.words = {20, 21, 22, 23, 24, 25, 26, 27, 28, 29};
  graph.edges = {edge};

  const EvalGraph out = eval_graph_of(graph);
  EXPECT_EQ(out.counter_96, 96);
  EXPECT_EQ(out.counter_97, 97);
  ASSERT_EQ(out.nodes.size(), 2u);
  const EvalGraphNode& n = out.nodes[0];
  EXPECT_EQ(n.handle, 0x2Au);
  EXPECT_EQ(n.index, 3);
  EXPECT_EQ(n.flags, 93);
  EXPECT_EQ(n.next, 95);
  EXPECT_EQ(n.in_edges[0], 10);
  EXPECT_EQ(n.in_edges[1], 11);
  EXPECT_EQ(n.out_edges[0], 12);
  EXPECT_EQ(n.out_edges[1], 13);
  EXPECT_EQ(n.flag_290, std::optional<bool>(true));
  EXPECT_EQ(out.nodes[1].index, 4);
  EXPECT_FALSE(out.nodes[1].flag_290.has_value());
  ASSERT_EQ(out.edges.size(), 1u);
  const EvalGraphEdge& e = out.edges[0];
  EXPECT_EQ(e.index, 20);
  EXPECT_EQ(e.value_a, 21);
  EXPECT_EQ(e.value_b, 22);
  EXPECT_EQ(e.from, 23);
  EXPECT_EQ(e.to, 24);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(e.further[i], 25 + i) << i;
}
