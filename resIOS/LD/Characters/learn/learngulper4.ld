{
    "GD": "learngulper4"
}
