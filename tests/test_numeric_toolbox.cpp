/*
 * Compares the numeric helpers with values worked out by hand, with Eigen's own algebra or with a
 * replay of the same random sequence. The random tests rest on the C library generator being
 * shared: they seed it, record some draws, seed it again and expect the helper to consume the same
 * values in the same order. The Gaussian helpers also keep one deviate between calls, which
 * seeding does not clear, so tests of exact deviates empty that store first. The remaining tests
 * cover index sorts, reshaping, text and file output, and tensors stored as rows of nine numbers.
 */
#include "geometry/numeric_toolbox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.141592653589793;

// Position in the seeded sequence of the first draw equal to k.
long first_draw_equal_to(unsigned seed, int k)
{
    std::srand(seed);
    // The limit ends the search with -1 if k does not turn up. With 32768 equally likely values a
    // hit takes about 32768 draws on average. The matching draw is consumed too, so callers seed
    // again before using the position.
    for (long i = 0; i < 10000000; ++i)
        if (random_draw() == k)
            return i;
    return -1;
}

// Leaves the generator so that the next draw is the one at position skip, counted from 0. A skip
// of 0 only seeds.
void seed_and_skip(unsigned seed, long skip)
{
    std::srand(seed);
    for (long i = 0; i < skip; ++i)
        random_draw();
}

// The first draw after srand(seed).
int first_draw(unsigned seed)
{
    std::srand(seed);
    return random_draw();
}

// The polar cache is process-wide and nothing resets it: find out whether a
// call drew from the generator, and if it did, consume the value it left.
void empty_polar_cache()
{
    // With a full cache the call draws nothing, so the next draw is still the first of the
    // sequence and the cache is now empty. With an empty cache it draws at least one pair and the
    // next draw comes from further on. The test relies on that later draw differing from the first
    // one under this seed.
    const int expected = first_draw(12345);
    std::srand(12345);
    random_gaussian(0.0, 1.0);
    if (random_draw() != expected)
        random_gaussian(0.0, 1.0); // it drew, so a value is waiting
}

void empty_basic_cache()
{
    // The same probe for the other generator, which has a cache of its own; emptying one leaves
    // the other as it was.
    const int expected = first_draw(12345);
    std::srand(12345);
    random_gaussian_basic(0.0, 1.0);
    if (random_draw() != expected)
        random_gaussian_basic(0.0, 1.0);
}

Eigen::Matrix3d tensor_of_row(const Eigen::MatrixXd& M, Eigen::Index p)
{
    // The nine entries of a row hold the tensor column by column, so entry 5 is T(2, 1).
    Eigen::Matrix3d T;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            T(r, c) = M(p, 3 * c + r);
    return T;
}

} // namespace

// ---- uniform draws --------------------------------------------------------

TEST(RandomDraw, ReplaysExactlyFromASeed)
{
    std::vector<double> first, second;
    std::srand(2024);
    for (int i = 0; i < 1000; ++i)
        first.push_back(random_uniform());
    std::srand(2024);
    for (int i = 0; i < 1000; ++i)
        second.push_back(random_uniform());
    EXPECT_EQ(first, second);
}

TEST(RandomDraw, TakesFifteenBitsOfEachGeneratorValue)
{
    std::srand(99);
    std::vector<int> raw;
    // The raw values are read in one block and compared one by one below, which holds only if
    // random_draw takes exactly one generator value per call.
    for (int i = 0; i < 100; ++i)
        raw.push_back(std::rand());
    std::srand(99);
    for (int r : raw) {
        const int k = random_draw();
        // A 15-bit generator passes through whole. A 31-bit one gives its top 15 bits, so
        // 2147483647 >> 16 is 32767. Other values of RAND_MAX are not compared.
        if (RAND_MAX == 32767) {
            EXPECT_EQ(k, r);
        } else if (RAND_MAX == 2147483647) {
            EXPECT_EQ(k, r >> 16);
        }
    }
}

TEST(RandomDraw, IsUniformOnTheFullRange)
{
    std::srand(7);
    // About two million draws give each of the 32768 values an expected 64 hits, so a missing end
    // value cannot be put down to chance.
    const int draws = 1 << 21;
    std::vector<int> bins(64, 0);
    bool saw_zero = false, saw_top = false;
    double sum = 0.0, sum2 = 0.0;
    long low_bit = 0;
    for (int i = 0; i < draws; ++i) {
        const int k = random_draw();
        ASSERT_GE(k, 0);
        ASSERT_LE(k, 32767);
        saw_zero |= (k == 0);
        saw_top |= (k == 32767);
        // Shifting by 9 groups 512 neighbouring values: 0 to 511 fall in bin 0, and 32767 falls in
        // bin 63.
        ++bins[k >> 9];
        low_bit += k & 1;
        sum += k;
        sum2 += static_cast<double>(k) * k;
    }
    EXPECT_TRUE(saw_zero);
    EXPECT_TRUE(saw_top);
    const double mean = sum / draws;
    const double var = sum2 / draws - mean * mean;
    // The standard deviation of one draw is about 9459, which makes that of the mean about 6.5, so
    // the tolerance is more than four of these.
    EXPECT_NEAR(mean, 16383.5, 30.0);
    EXPECT_NEAR(var, (32768.0 * 32768.0 - 1.0) / 12.0, 0.01 * 32768.0 * 32768.0 / 12.0);
    EXPECT_NEAR(static_cast<double>(low_bit) / draws, 0.5, 0.003);
    // Chi-square over 64 equal bins (63 degrees of freedom; 120 is far out).
    const double expected = draws / 64.0;
    double chi2 = 0.0;
    for (int b : bins)
        chi2 += (b - expected) * (b - expected) / expected;
    EXPECT_LT(chi2, 120.0);
}

TEST(RandomUniform, EndValuesAreExactlyZeroAndOne)
{
    const unsigned seed = 31337;
    const long at_zero = first_draw_equal_to(seed, 0);
    const long at_top = first_draw_equal_to(seed, 32767);
    // A position of -1 would make the skip loop do nothing, and the check would then run on an
    // unrelated draw.
    ASSERT_GE(at_zero, 0);
    ASSERT_GE(at_top, 0);
    seed_and_skip(seed, at_zero);
    EXPECT_EQ(random_uniform(), 0.0);
    seed_and_skip(seed, at_top);
    EXPECT_EQ(random_uniform(), 1.0);

    const int k = first_draw(5);
    std::srand(5);
    EXPECT_EQ(random_uniform(), k / 32767.0);
    std::srand(5);
    // The draw is stretched by the width of the range and then shifted: u = 0 gives -2 and u = 1
    // gives 6.
    EXPECT_EQ(random_uniform_range(-2.0, 6.0), 8.0 * (k / 32767.0) - 2.0);
}

TEST(RandomIndex, EdgeCasesAndRange)
{
    // n = 0 gives 0 and leaves the generator untouched.
    const int next = first_draw(11);
    std::srand(11);
    EXPECT_EQ(random_index(0), 0);
    EXPECT_EQ(random_draw(), next);

    // A negative n behaves like |n|.
    std::srand(11);
    std::vector<int> positive, negative;
    for (int i = 0; i < 200; ++i)
        positive.push_back(random_index(5));
    std::srand(11);
    for (int i = 0; i < 200; ++i)
        negative.push_back(random_index(-5));
    EXPECT_EQ(positive, negative);

    // The draw 32767 (u = 1) is clamped to n.
    const unsigned seed = 4242;
    const long at_top = first_draw_equal_to(seed, 32767);
    ASSERT_GE(at_top, 0);
    for (int n : {1, 2, 7, 100, 32767, 1000000}) {
        // Without the clamp u = 1 would give one too many: for n = 7 the truncated product is 7,
        // and adding one makes 8.
        seed_and_skip(seed, at_top);
        EXPECT_EQ(random_index(n), n) << n;
    }
    // The clamp still holds where u·n + 1 no longer fits an int.
    for (int n : {std::numeric_limits<int>::max(), -std::numeric_limits<int>::max()}) {
        // The negative case stops at minus the largest int, because the magnitude of the smallest
        // int does not fit an int.
        seed_and_skip(seed, at_top);
        EXPECT_EQ(random_index(n), std::numeric_limits<int>::max()) << n;
    }

    // Truncation of u·n, plus one.
    std::srand(77);
    const double u = random_uniform();
    std::srand(77);
    // For u = 0.5 the product 4.5 is cut to 4, and the result is 5.
    EXPECT_EQ(random_index(9), std::min(9, static_cast<int>(u * 9) + 1));

    // Every value of 1..n occurs, nothing outside it.
    std::srand(3);
    // Eight slots let the values 1 to 7 serve as subscripts directly; slot 0 stays unused.
    std::vector<int> seen(8, 0);
    for (int i = 0; i < 20000; ++i) {
        const int k = random_index(7);
        ASSERT_GE(k, 1);
        ASSERT_LE(k, 7);
        ++seen[k];
    }
    for (int k = 1; k <= 7; ++k)
        EXPECT_NEAR(seen[k] / 20000.0, 1.0 / 7.0, 0.02) << k;
}

// ---- Gaussian deviates ----------------------------------------------------

TEST(RandomGaussian, PolarMethodCacheAcrossThreeCalls)
{
    // A deviate left by an earlier test would be returned by the first call below and shift all
    // the later comparisons.
    empty_polar_cache();
    const unsigned seed = 8;
    // The accepted pairs of the first and third calls, read from the same
    // seeded sequence.
    struct Pair {
        // A point inside the unit circle and the factor that turns both its coordinates into
        // normal deviates.
        double w1, w2, f;
    };
    // Repeats the rejection rule of the polar method: points outside the circle are drawn again,
    // and so is the centre, where the logarithm has no finite value. The order of the two draws
    // matters, since w1 and w2 play different parts below.
    auto accepted_pair = [] {
        double w1 = 0, w2 = 0, s = 0;
        do {
            w1 = 2.0 * random_uniform() - 1.0;
            w2 = 2.0 * random_uniform() - 1.0;
            s = w1 * w1 + w2 * w2;
        } while (s >= 1.0 || s == 0.0);
        return Pair{w1, w2, std::sqrt(-2.0 * std::log(s) / s)};
    };
    std::srand(seed);
    // The two pairs can be read back to back because the second call draws nothing in between.
    const Pair first = accepted_pair();
    const Pair third = accepted_pair();

    std::srand(seed);
    // The first call returns the deviate made from w2 and stores the one from w1, before mean and
    // scale are applied.
    EXPECT_EQ(random_gaussian(1.5, 2.0), first.w2 * first.f * 2.0 + 1.5);
    // Second call: the cached w1·f in single precision, with this call's scale;
    // it draws nothing, so the third call starts where the first one stopped.
    EXPECT_EQ(random_gaussian(-3.0, 0.5),
              -3.0 + 0.5 * static_cast<double>(static_cast<float>(first.w1 * first.f)));
    EXPECT_EQ(random_gaussian(0.0, 1.0), third.w2 * third.f);
    // This fourth call also takes the stored value, so the polar cache is empty again at the end.
    EXPECT_EQ(random_gaussian(0.0, 1.0), static_cast<double>(static_cast<float>(third.w1 * third.f)));
}

TEST(RandomGaussian, BasicVariantKeepsItsOwnCache)
{
    // Both caches start empty, so the first call of each kind draws, and the second basic call
    // finds the value that the first one stored.
    empty_polar_cache();
    empty_basic_cache();
    std::srand(21);
    const double first = random_gaussian(0.0, 1.0); // fills the polar cache
    (void)first;
    const double b1 = random_gaussian_basic(0.0, 1.0); // fills its own cache
    const double b2 = random_gaussian_basic(0.0, 1.0); // consumes its own
    // The polar cache is still full: this call must not draw.
    const int probe = random_draw();
    std::srand(21);
    random_gaussian(0.0, 1.0);
    random_gaussian_basic(0.0, 1.0);
    random_gaussian_basic(0.0, 1.0);
    random_gaussian(0.0, 1.0);
    EXPECT_EQ(random_draw(), probe);
    EXPECT_TRUE(std::isfinite(b1));
    EXPECT_TRUE(std::isfinite(b2));
}

TEST(RandomGaussian, BasicBoxMullerValues)
{
    empty_basic_cache();
    std::srand(55);
    const double u1 = random_uniform();
    const double u2 = random_uniform();
    // A zero here would be drawn again by the function, and the two recorded uniforms would no
    // longer be the ones it uses.
    ASSERT_GT(u1, 0.0);
    const double r = std::sqrt(-2.0 * std::log(u1));
    const double angle = 6.283185307179586 * u2;
    std::srand(55);
    // The sine deviate is returned at once and the cosine one is kept in single precision. The
    // next call therefore has to round through float to match exactly, and it applies its own mean
    // and scale.
    EXPECT_EQ(random_gaussian_basic(2.0, 3.0), r * std::sin(angle) * 3.0 + 2.0);
    EXPECT_EQ(random_gaussian_basic(-1.0, 0.25),
              -1.0 + 0.25 * static_cast<double>(static_cast<float>(r * std::cos(angle))));
}

TEST(RandomGaussian, BasicVariantDrawsAgainAfterAZeroUniform)
{
    empty_basic_cache();
    const unsigned seed = 606;
    const long at_zero = first_draw_equal_to(seed, 0);
    ASSERT_GE(at_zero, 0);
    // The reference starts just after the zero. For a sequence 0, a, b the function must drop only
    // the zero and use a and b; throwing away a whole pair would make b the first uniform.
    seed_and_skip(seed, at_zero + 1);
    const double u1 = random_uniform();
    const double u2 = random_uniform();
    ASSERT_GT(u1, 0.0);
    const double r = std::sqrt(-2.0 * std::log(u1));
    seed_and_skip(seed, at_zero);
    const double z = random_gaussian_basic(0.0, 1.0);
    EXPECT_TRUE(std::isfinite(z));
    EXPECT_EQ(z, r * std::sin(6.283185307179586 * u2));
    // Takes the stored cosine deviate, so none is left behind for later calls.
    random_gaussian_basic(0.0, 1.0);
}

TEST(RandomGaussian, MomentsOfBothMethods)
{
    struct Method {
        const char* name;
        double (*draw)(double, double);
    };
    for (const Method& method : {Method{"polar", random_gaussian}, Method{"basic", random_gaussian_basic}}) {
        // The caches are not emptied here, since one leftover deviate among 400000 has no visible
        // effect on the averages.
        std::srand(1);
        const int n = 400000;
        double s1 = 0, s2 = 0, s3 = 0, s4 = 0;
        for (int i = 0; i < n; ++i) {
            // Undoes the mean 3 and the scale 2, so a generator that misapplied either would miss
            // the standard moments.
            const double z = (method.draw(3.0, 2.0) - 3.0) / 2.0;
            ASSERT_TRUE(std::isfinite(z));
            s1 += z;
            s2 += z * z;
            s3 += z * z * z;
            s4 += z * z * z * z;
        }
        // The first four moments of a standard normal variable are 0, 1, 0 and 3. The tolerances
        // widen with the power because higher powers scatter more.
        EXPECT_NEAR(s1 / n, 0.0, 0.01) << method.name;
        EXPECT_NEAR(s2 / n, 1.0, 0.015) << method.name;
        EXPECT_NEAR(s3 / n, 0.0, 0.03) << method.name;
        EXPECT_NEAR(s4 / n, 3.0, 0.06) << method.name;
    }
}

// ---- rotations, tokens, factorials, shared vertices -------------------------

TEST(RotationMatrix, TurnsCounterClockwiseAboutEachAxis)
{
    struct Case {
        int type;
        Eigen::Vector3d from, to;
    };
    // Type 1 takes x to y and so turns about z, type 2 takes z to x about y, and type 3 takes y to
    // z about x.
    const Case cases[] = {
        {1, {1, 0, 0}, {0, 1, 0}},
        {2, {0, 0, 1}, {1, 0, 0}},
        {3, {0, 1, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        Eigen::MatrixXd R;
        rotation_matrix(kPi / 2, c.type, R);
        ASSERT_EQ(R.rows(), 3);
        ASSERT_EQ(R.cols(), 3);
        // An exact comparison would fail, because the cosine of the double nearest to a quarter
        // turn is about 6e-17 and not zero.
        EXPECT_LT((R * c.from - c.to).norm(), 1e-15) << c.type;
        rotation_matrix(0.7, c.type, R);
        // Orthogonality alone would also admit a reflection; the determinant of +1 rules that out.
        EXPECT_LT((R.transpose() * R - Eigen::Matrix3d::Identity()).norm(), 1e-15);
        EXPECT_NEAR(R.determinant(), 1.0, 1e-15);
    }
}

TEST(RotationMatrix, UnknownTypeGivesTheIdentity)
{
    for (int type : {0, 4, -1, 99}) {
        // The wrong shape and the NaN entries show that the function resizes its output and writes
        // every element, even for a type it does not know.
        Eigen::MatrixXd R = Eigen::MatrixXd::Constant(5, 2, std::nan(""));
        rotation_matrix(1.0, type, R);
        ASSERT_EQ(R.rows(), 3);
        ASSERT_EQ(R.cols(), 3);
        EXPECT_EQ(R, Eigen::MatrixXd::Identity(3, 3)) << type;
    }
}

TEST(SplitString, TokensAndDelimiters)
{
    struct Case {
        std::string text, delimiters;
        std::vector<std::string> tokens;
    };
    // Runs of delimiters and those at either end yield no empty tokens. Each character of the
    // delimiter string separates on its own, and a newline that is not listed stays in its token.
    const Case cases[] = {
        {"\ta\t\tb\n", "\t", {"a", "b\n"}},
        {"  x y\tz  ", " \t", {"x", "y", "z"}},
        {"", " ", {}},
        {"   ", " ", {}},
        {"one", " ", {"one"}},
        {"a,b;;c", ",;", {"a", "b", "c"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> tokens;
        split_string(c.text, tokens, c.delimiters);
        EXPECT_EQ(tokens, c.tokens) << c.text;
    }
    // New tokens are appended, so a caller that reuses a vector has to clear it first.
    std::vector<std::string> tokens{"kept"};
    split_string("p q", tokens, " ");
    EXPECT_EQ(tokens, (std::vector<std::string>{"kept", "p", "q"}));
}

TEST(Factorial, ValuesAndLimits)
{
    EXPECT_EQ(factorial(0), 1.0);
    EXPECT_EQ(factorial(-3), 1.0);
    EXPECT_EQ(factorial(1), 1.0);
    EXPECT_EQ(factorial(5), 120.0);
    // 22! is the largest factorial that a double holds exactly, so an exact comparison is still
    // fair here.
    EXPECT_EQ(factorial(22), 1124000727777607680000.0);
    // 170! is about 7.3e306 and fits a double, while 171! is about 1.2e309 and overflows to
    // infinity.
    EXPECT_TRUE(std::isfinite(factorial(170)));
    EXPECT_TRUE(std::isinf(factorial(171)));
}

TEST(CountSharedVertices, Cases)
{
    struct Case {
        int v[6];
        int shared;
    };
    // The count runs over the first triple and asks whether each entry occurs in the second.
    // Repeats in the first count again, so 1 1 2 against 1 5 6 gives 2, while repeats in the
    // second add nothing, so 7 8 9 against 9 9 9 gives 1.
    const Case cases[] = {
        {{1, 2, 3, 3, 2, 1}, 3}, {{1, 1, 2, 1, 5, 6}, 2}, {{1, 2, 3, 4, 5, 6}, 0},
        {{1, 2, 3, 4, 5, 3}, 1}, {{7, 8, 9, 9, 9, 9}, 1}, {{4, 4, 4, 4, 0, 0}, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(count_shared_vertices(c.v[0], c.v[1], c.v[2], c.v[3], c.v[4], c.v[5]), c.shared)
            << c.v[0] << c.v[1] << c.v[2] << " / " << c.v[3] << c.v[4] << c.v[5];
}

// ---- copies, flattening, printing, file output ------------------------------

TEST(ArrayCopies, ReadExactlyTheRowsOfTheTarget)
{
    // The target has three rows, so the fourth value must stay unread.
    const double values[] = {1.5, -2.0, 3.25, 99.0};
    Eigen::MatrixXd out(3, 1);
    copy_array_to_vector(values, out);
    EXPECT_EQ(out, (Eigen::MatrixXd(3, 1) << 1.5, -2.0, 3.25).finished());

    const int ints[] = {4, -5, 6};
    // Only as many values as there are rows are copied, into the first column. The second column
    // keeps the zeros set beforehand, and the third integer is not used.
    Eigen::MatrixXi iout(2, 2);
    iout.setConstant(0);
    copy_int_array_to_matrix(ints, iout);
    EXPECT_EQ(iout(0, 0), 4);
    EXPECT_EQ(iout(1, 0), -5);
    EXPECT_EQ(iout(0, 1), 0);
    EXPECT_EQ(iout(1, 1), 0);
}

TEST(FlattenMatrix, ColumnMajorOrder)
{
    Eigen::MatrixXd M(2, 2);
    // Eigen's comma initializer fills row by row, but storage runs down the columns, which gives
    // 1, 3, 2, 4.
    M << 1, 2, 3, 4;
    flatten_matrix(M, 4, 1);
    EXPECT_EQ(M, (Eigen::MatrixXd(4, 1) << 1, 3, 2, 4).finished());

    Eigen::MatrixXd N(2, 3);
    N << 1, 2, 3, 4, 5, 6;
    flatten_matrix(N, 1, 6);
    EXPECT_EQ(N, (Eigen::MatrixXd(1, 6) << 1, 4, 2, 5, 3, 6).finished());
}

TEST(FlattenMatrix, WrongCountNeverReadsOrWritesOutside)
{
    Eigen::MatrixXd M(2, 2);
    M << 1, 2, 3, 4;
    // A target with more elements is padded with zeros, and one with fewer keeps the leading
    // elements and drops the rest.
    flatten_matrix(M, 6, 1);
    EXPECT_EQ(M, (Eigen::MatrixXd(6, 1) << 1, 3, 2, 4, 0, 0).finished());
    flatten_matrix(M, 1, 3);
    EXPECT_EQ(M, (Eigen::MatrixXd(1, 3) << 1, 3, 2).finished());
}

TEST(Printers, OneValuePerLineThenAnEmptyLine)
{
    testing::internal::CaptureStdout();
    // The stream's default of six significant digits shortens the last value.
    print_vector({1.0, 2.5, 3.14159265358979});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "1\n2.5\n3.14159\n\n");
    testing::internal::CaptureStdout();
    // The last value is 2^64 - 1, which would print as -1 if it passed through a signed type.
    print_index_vector({0, 7, 18446744073709551615ull});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "0\n7\n18446744073709551615\n\n");
    testing::internal::CaptureStdout();
    print_vector({});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n");
}

TEST(WriteValueToFile, EigenLayoutAndSilentFailure)
{
    Eigen::MatrixXd M(2, 3);
    M << 1, -2.5, 3, 40, 5, 0.125;
    const std::string path = testing::TempDir() + "korvel_write_value.txt";
    {
        // The longer old text would leave a tail if the file were not truncated. The inner block
        // closes this stream before the file is written again.
        std::ofstream old(path);
        old << "old content that is longer than the new one ........................\n";
    }
    write_value_to_file(M, path.c_str());
    std::ifstream in(path);
    std::stringstream got;
    got << in.rdbuf();
    std::ostringstream want;
    // The expected text comes from Eigen's own stream output, so the test follows its column
    // alignment.
    want << M << '\n';
    EXPECT_EQ(got.str(), want.str());
    std::remove(path.c_str());

    const std::string missing = testing::TempDir() + "no_such_dir_korvel/x.txt";
    // The directory does not exist, so opening fails; the call has to return normally and leave no
    // file.
    write_value_to_file(M, missing.c_str());
    EXPECT_FALSE(std::ifstream(missing).good());
}

// ---- index sorts ------------------------------------------------------------

TEST(Argsort, IndicesAndSortedValues)
{
    std::vector<double> sorted;
    std::vector<std::uint64_t> indices;
    // The smallest value sits at position 1, the next at 2 and the largest at 0.
    argsort({3, 1, 2}, sorted, indices);
    EXPECT_EQ(indices, (std::vector<std::uint64_t>{1, 2, 0}));
    EXPECT_EQ(sorted, (std::vector<double>{1, 2, 3}));

    // Ties: any order among equals, but a permutation that sorts.
    const std::vector<double> values{2, 1, 2, 0, 1, 2};
    argsort(values, sorted, indices);
    EXPECT_EQ(sorted, (std::vector<double>{0, 1, 1, 2, 2, 2}));
    // Marking each index once, together with the range check, proves a permutation without fixing
    // the order of equal values.
    std::vector<bool> used(values.size(), false);
    for (std::size_t k = 0; k < indices.size(); ++k) {
        ASSERT_LT(indices[k], values.size());
        EXPECT_FALSE(used[indices[k]]);
        used[indices[k]] = true;
        EXPECT_EQ(values[indices[k]], sorted[k]);
    }

    // The outputs still hold six entries from the call above, so empty input has to clear them.
    argsort({}, sorted, indices);
    EXPECT_TRUE(sorted.empty());
    EXPECT_TRUE(indices.empty());
}

TEST(GatherByIndex, OutputMayBeTheInput)
{
    std::vector<double> v{10, 20, 30};
    // The output is longer than the input and reads element 0 twice. Writing in place would
    // replace the 10 by 30 before it is read, so the result has to be built apart from v.
    gather_by_index(v, {2, 0, 0, 1}, v);
    EXPECT_EQ(v, (std::vector<double>{30, 10, 10, 20}));
}

TEST(IndexValueLess, HoldsItsOwnCopy)
{
    std::vector<double> v{1, 0};
    const index_value_less less(v);
    // If the comparator referred to v, this change would make element 0 the smaller one and
    // reverse the two results below.
    v[0] = -5;
    EXPECT_TRUE(less(1, 0));
    EXPECT_FALSE(less(0, 1));
    // An element must not compare less than itself, as std::sort requires of its comparator.
    EXPECT_FALSE(less(0, 0));
}

TEST(SortWithPermutation, SortsInPlaceAndReportsSourceRows)
{
    Eigen::MatrixXd v(3, 1);
    v << 0.5, -0.5, 0;
    Eigen::MatrixXi perm(3, 1);
    // Entry k of the permutation is the row that sorted value k came from: -0.5 was in row 1, so
    // the first entry is 1.
    sort_with_permutation(v, perm);
    EXPECT_EQ(v, (Eigen::MatrixXd(3, 1) << -0.5, 0, 0.5).finished());
    EXPECT_EQ(perm, (Eigen::MatrixXi(3, 1) << 1, 2, 0).finished());

    // Short and long columns, with ties (both code paths).
    for (int n : {1, 2, 9, 16, 17, 200}) {
        std::srand(n);
        Eigen::MatrixXd before(n, 1);
        for (int i = 0; i < n; ++i)
            before(i) = random_index(n / 2 + 1);
        Eigen::MatrixXd after = before;
        Eigen::MatrixXi p(n, 1);
        sort_with_permutation(after, p);
        std::vector<bool> used(n, false);
        for (int k = 0; k < n; ++k) {
            if (k > 0) {
                EXPECT_LE(after(k - 1), after(k));
            }
            ASSERT_GE(p(k), 0);
            ASSERT_LT(p(k), n);
            EXPECT_FALSE(used[p(k)]);
            used[p(k)] = true;
            EXPECT_EQ(after(k), before(p(k))) << n << " " << k;
        }
    }
}

TEST(Meshgrid, GridsAndChangedShapes)
{
    Eigen::MatrixXd a(2, 1), b(2, 1), A, B;
    a << 1, 2;
    b << 3, 4;
    // A repeats a in every row and B repeats b in every column. The inputs change as well: a
    // becomes a row and b a column, which the shape checks below record.
    meshgrid(a, b, A, B);
    EXPECT_EQ(A, (Eigen::MatrixXd(2, 2) << 1, 2, 1, 2).finished());
    EXPECT_EQ(B, (Eigen::MatrixXd(2, 2) << 3, 3, 4, 4).finished());
    EXPECT_EQ(a.rows(), 1);
    EXPECT_EQ(a.cols(), 2);
    EXPECT_EQ(b.rows(), 2);
    EXPECT_EQ(b.cols(), 1);

    // Different lengths, a already a row and b given as a row.
    Eigen::MatrixXd r(1, 3), s(1, 2);
    r << 1, 2, 3;
    s << 7, 8;
    meshgrid(r, s, A, B);
    // The grid has one row for each entry of s and one column for each entry of r.
    ASSERT_EQ(A.rows(), 2);
    ASSERT_EQ(A.cols(), 3);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(A(i, j), r(j));
            EXPECT_EQ(B(i, j), s(i));
        }
    EXPECT_EQ(s.cols(), 1);
}

// ---- per-row algebra ---------------------------------------------------------

TEST(RowsAlgebra, AgreesWithThreeByThreeAlgebraPerRow)
{
    const int n = 37;
    std::srand(17);
    Eigen::MatrixXd a(n, 3), b(n, 3), A(n, 9), B(n, 9);
    for (Eigen::Index i = 0; i < a.size(); ++i) {
        a.data()[i] = random_uniform_range(-2, 2);
        b.data()[i] = random_uniform_range(-2, 2);
    }
    for (Eigen::Index i = 0; i < A.size(); ++i) {
        A.data()[i] = random_uniform_range(-2, 2);
        B.data()[i] = random_uniform_range(-2, 2);
    }
    // Some outputs are given their size here, while cross and the ones with the suffix start empty
    // and must be sized by the callee.
    Eigen::MatrixXd cross, outer(n, 9), outer_sized, trans(n, 9), trans_sized, prod(n, 9), prod_sized;
    rows_cross(a, b, cross);
    rows_outer(a, b, outer);
    rows_outer_sized(a, b, outer_sized);
    rows_transpose(A, trans);
    rows_transpose_sized(A, trans_sized);
    rows_multiply(A, B, prod);
    rows_multiply_sized(A, B, prod_sized);
    ASSERT_EQ(cross.rows(), n);
    ASSERT_EQ(cross.cols(), 3);
    // The two variants must agree to the last bit, so the comparison with Eigen below needs to
    // cover only one of them.
    EXPECT_EQ(outer, outer_sized);
    EXPECT_EQ(trans, trans_sized);
    EXPECT_EQ(prod, prod_sized);
    for (int p = 0; p < n; ++p) {
        const Eigen::Vector3d ap = a.row(p).transpose(), bp = b.row(p).transpose();
        EXPECT_LT((cross.row(p).transpose() - ap.cross(bp)).norm(), 1e-14);
        EXPECT_LT((tensor_of_row(outer, p) - ap * bp.transpose()).norm(), 1e-14);
        // A transpose only moves values, so it must match exactly; the products above and below
        // are allowed rounding error.
        EXPECT_EQ(tensor_of_row(trans, p), tensor_of_row(A, p).transpose());
        EXPECT_LT((tensor_of_row(prod, p) - tensor_of_row(A, p) * tensor_of_row(B, p)).norm(), 1e-13);
    }
}

TEST(RowsAlgebra, OuterProductLayout)
{
    Eigen::MatrixXd a(1, 3), b(1, 3), out(1, 9);
    a << 1, 2, 3;
    b << 4, 5, 6;
    rows_outer(a, b, out);
    // The first three entries are a times 4, the first element of b, and form the first column of
    // the tensor.
    EXPECT_EQ(out, (Eigen::MatrixXd(1, 9) << 4, 8, 12, 5, 10, 15, 6, 12, 18).finished());
}
